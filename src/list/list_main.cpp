// quentaro-list: prints the title directory of a packed image, found by its
// structure: titles, their tape data and where it sits, and their buttons.
#include "list/list_run.h"
#include "platform/native_file.h"
#include "tool/console.h"

int main(int argc, char** argv) {
  // On Windows the arguments are UTF-8, the code page the manifest asks for.
  prepare_standard_streams();
  message_room room;
  if (!room.held()) return end_run_without_room();
  return run_list(argc, argv, alone_on_console(), room, {});
}

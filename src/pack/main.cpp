// quentaro-pack: packs QUENTARO.GBA from the configuration named by the first
// argument, or QUENTARO.CFG. Silent on success (but in a window of its own);
// one message and -1 otherwise.
#include "pack/pack_run.h"
#include "platform/native_file.h"
#include "tool/console.h"

int main(int argc, char** argv) {
  // On Windows the argument is UTF-8, the code page the manifest asks for.
  prepare_standard_streams();
  message_room room;
  if (!room.held()) return end_run_without_room();
  return run_pack(argc, argv, alone_on_console(), room, {});
}

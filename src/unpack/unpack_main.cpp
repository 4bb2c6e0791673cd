// quentaro-unpack: makes a folder from a packed image, with the user's own
// core or IPL ROM to split the front, that quentaro-pack packs into the
// same image again. Silent on success (but in a window of its own); one
// message and -1 otherwise.
#include "platform/native_file.h"
#include "tool/console.h"
#include "unpack/unpack_run.h"

int main(int argc, char** argv) {
  // On Windows the arguments are UTF-8, the code page the manifest asks for.
  prepare_standard_streams();
  message_room room;
  if (!room.held()) return end_run_without_room();
  return run_unpack(argc, argv, alone_on_console(), room, {});
}

// quentaro-pack: packs QUENTARO.GBA from the configuration named by the first
// argument, or QUENTARO.CFG. Silent on success; one message and -1 otherwise.
#include <cstdio>
#include <string>

#include "common/memory.h"
#include "common/native_file.h"
#include "common/run_end.h"
#include "common/std_disk.h"
#include "config/run_context.h"
#include "driver/pack.h"

int main(int argc, char** argv) {
  // On Windows the argument is UTF-8, the code page the manifest asks for.
  prepare_standard_streams();
  message_room room;
  if (!room.held()) return end_run_without_room();
  const char* config_path = argc > 1 ? argv[1] : default_config_path;
  std_disk files;
  // About 70 KiB of fixed tables: kept off the stack.
  const taken_object<run_context> context = take_object<run_context>();
  const failure f = context == nullptr ? failure{failure_kind::no_memory_to_read, 0, config_path}
                                       : pack(config_path, files, *context);
  return end_run(f, room);
}

// quentaro-pack: packs QUENTARO.GBA from the configuration named by the first
// argument, or QUENTARO.CFG. Silent on success; one message and -1 otherwise.
#include <cstdio>
#include <memory>
#include <string>

#include "common/native_file.h"
#include "common/std_disk.h"
#include "config/run_context.h"
#include "driver/pack.h"

int main(int argc, char** argv) {
  // On Windows the argument is UTF-8, the code page the manifest asks for.
  prepare_standard_streams();
  const char* config_path = argc > 1 ? argv[1] : default_config_path;
  std_disk files;
  // About 70 KiB of fixed tables: kept off the stack.
  const auto context = std::make_unique<run_context>();
  const failure f = pack(config_path, files, *context);
  if (!f) return 0;
  const std::string message = format_message(f);
  std::fwrite(message.data(), 1, message.size(), stderr);
  return -1;
}

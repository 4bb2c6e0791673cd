// quentaro-pack: packs QUENTARO.GBA from the configuration named by the first
// argument, or QUENTARO.CFG. Silent on success (but in a window of its own);
// one message and -1 otherwise.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "config/run_context.h"
#include "image/image_layout.h"
#include "pack/pack.h"
#include "platform/native_file.h"
#include "platform/std_disk.h"
#include "tool/console.h"
#include "tool/version.h"

namespace {

constexpr char help[] = QUENTARO_PACK_USAGE
    "\n"
    "Packs a cartridge image from a configuration: the emulator core, the IPL ROM\n"
    "and the tapes of up to 16 titles, each file named by a line of it.\n"
    "\n"
    "  CONFIG      the configuration; QUENTARO.CFG in the current folder by default\n"
    "  -h, --help  this text (/? too, on Windows)\n"
    "  --version   the version of quentaro-pack\n"
    "\n"
    "The image is QUENTARO.GBA in the current folder, replaced if it is there.\n"
    "Relative paths in the configuration are taken from the current folder too.\n";

#ifdef _WIN32
constexpr bool windows_help_switch = true;
#else
constexpr bool windows_help_switch = false;
#endif

enum class asked { pack, help, version };

// The first argument is always the configuration's path: an option only when
// no file of that name is there.
asked what_is_asked(const std::string& first) {
  const bool is_help = first == "-h" || first == "--help" || (windows_help_switch && first == "/?");
  if (!is_help && first != "--version") return asked::pack;
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(native_path(first.c_str()), error))) {
    return asked::pack;
  }
  return is_help ? asked::help : asked::version;
}

failure pack_and_say(const char* config_path, std::string& done) {
  std_disk files;
  // About 70 KiB of fixed tables: kept off the stack.
  const taken_object<run_context> context = take_object<run_context>();
  if (context == nullptr) return {failure_kind::no_memory_to_read, 0, config_path};
  if (failure f = pack(config_path, files, *context)) return f;
  done = packed_line(config_path, context->catalogue.title_count(), layout_of(*context).size);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // On Windows the argument is UTF-8, the code page the manifest asks for.
  prepare_standard_streams();
  message_room room;
  if (!room.held()) return end_run_without_room();
  const bool alone = alone_on_console();
  const char* config_path = argc > 1 ? argv[1] : default_config_path;
  failure f;
  std::string done;
  switch (what_is_asked(config_path)) {
    case asked::pack:
      f = pack_and_say(config_path, done);
      break;
    case asked::help:
      f = print_text(help);
      break;
    case asked::version:
      f = print_text(std::string("quentaro-pack ") + quentaro_version + "\n");
      break;
  }
  return end_run(room, f, done, alone, {});
}

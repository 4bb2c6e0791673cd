// quentaro-unpack: makes a folder from a packed image, with the user's own
// core or IPL ROM to split the front, that quentaro-pack packs into the
// same image again. Silent on success (but in a window of its own); one
// message and -1 otherwise.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/native_file.h"
#include "platform/std_disk.h"
#include "tool/console.h"
#include "tool/help_switch.h"
#include "tool/position_argument.h"
#include "tool/version.h"
#include "unpack/unpack_folder.h"
#include "unpack/unpack_plan.h"

namespace {

// After the usage line, which is the message of a wrong command line.
constexpr char help[] =
    "Makes the new folder DIR from a cartridge image packed by quentaro-pack:\n"
    "QUENTARO.CFG, the emulator core, the IPL ROM and one tape per title, such\n"
    "that quentaro-pack run in DIR packs the same image again.\n"
    "\n"
    "  --core FILE     the emulator core the image begins with; the rest of the\n"
    "                  part before the directory is the IPL ROM\n"
    "  --ipl-rom FILE  the IPL ROM that ends the part before the directory; the\n"
    "                  rest is the emulator core\n"
    "  --at BYTES      the directory begins at this byte of the image, instead of\n"
    "                  where the search finds it\n"
    "  -h, --help      this text (/? too, on Windows)\n"
    "  --version       the version of quentaro-unpack\n";

struct arguments {
  bool have_given = false;
  given_part which = given_part::core;
  std::string given;
  bool have_position = false;
  std::uint64_t position = 0;
  std::string paths[2];  // IMAGE and DIR
  int path_count = 0;
};

enum class asked { unpack, help, version, usage, no_given_part };

// Usage for anything but one of the two options, at most one --at, and
// exactly an image and a folder; with neither option, that is said first.
asked parse_arguments(int argc, char** argv, arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "-h" || arg == "--help" || asks_windows_help(arg)) return asked::help;
    if (arg == "--version") return asked::version;
    if (arg == "--core" || arg == "--ipl-rom") {
      if (args.have_given || !has_value) return asked::usage;
      args.have_given = true;
      args.which = arg == "--core" ? given_part::core : given_part::ipl_rom;
      args.given = argv[++i];
    } else if (arg == "--at") {
      if (args.have_position || !has_value || !parse_position(argv[i + 1], args.position)) {
        return asked::usage;
      }
      args.have_position = true;
      ++i;
    } else if ((arg.size() > 1 && arg[0] == '-') || args.path_count == 2) {
      return asked::usage;  // an unknown option, or a third path
    } else {
      args.paths[args.path_count++] = arg;
    }
  }
  if (!args.have_given) return asked::no_given_part;
  // An empty DIR names no folder: nothing could be made beside it.
  if (args.path_count == 2 && args.paths[1].empty()) return asked::usage;
  return args.path_count == 2 ? asked::unpack : asked::usage;
}

failure unpack(const arguments& args, std::string& done) {
  const std::string& image_name = args.paths[0];
  std_disk files;
  const taken_object<image_source> image = files.open_image(image_name.c_str());
  if (image == nullptr) return {failure_kind::image_not_found, 0, image_name};
  const taken_object<image_source> given = files.open_image(args.given.c_str());
  if (given == nullptr) {
    return {args.which == given_part::core ? failure_kind::core_not_found
                                           : failure_kind::ipl_rom_not_found,
            0, args.given};
  }
  // Sixteen 32-byte entries and the spans: kept off the stack with the rest.
  const taken_object<unpack_plan> plan = take_object<unpack_plan>();
  if (plan == nullptr) return {failure_kind::no_memory_to_read, 0, image_name};
  if (failure f = plan_unpack(*image, args.have_position ? &args.position : nullptr, args.which,
                              *given, args.given, image_name, *plan)) {
    return f;
  }
  if (failure f = write_unpacked_folder(files, *image, image_name, *plan, args.paths[1])) {
    return f;
  }
  done = unpacked_line(image_name, args.paths[1], plan->directory.title_count);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // On Windows the arguments are UTF-8, the code page the manifest asks for.
  prepare_standard_streams();
  message_room room;
  if (!room.held()) return end_run_without_room();
  const bool alone = alone_on_console();
  arguments args;
  failure f;
  std::string done;
  switch (parse_arguments(argc, argv, args)) {
    case asked::unpack:
      f = unpack(args, done);
      break;
    case asked::help:
      f = print_text(format_message({failure_kind::unpack_usage}) + help);
      break;
    case asked::version:
      f = print_text(std::string("quentaro-unpack ") + quentaro_version + "\n");
      break;
    case asked::usage:
      f = {failure_kind::unpack_usage};
      break;
    case asked::no_given_part:
      f = {failure_kind::unpack_without_given_part};
      break;
  }
  return end_run(room, f, done, alone, {});
}

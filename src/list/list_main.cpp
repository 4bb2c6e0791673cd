// quentaro-list: prints the title directory of a packed image, found by its
// structure: titles, their tape data and where it sits, and their buttons.
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/default_names.h"
#include "common/failure.h"
#include "list/list_image.h"
#include "platform/native_file.h"
#include "platform/std_disk.h"
#include "tool/console.h"
#include "tool/help_switch.h"
#include "tool/position_argument.h"
#include "tool/version.h"

namespace {

// After the usage line, which is the message of a wrong command line.
constexpr char help[] =
    "Lists the titles of a cartridge image packed by quentaro-pack: each title's\n"
    "name, how many bytes of tape data it has and where they begin (counted from\n"
    "the directory), and which key each button stands for.\n"
    "\n"
    "  IMAGE       the image; QUENTARO.GBA by default\n"
    "  --at BYTES  the directory begins at this byte of the image, instead of\n"
    "              where the search finds it\n"
    "  -h, --help  this text (/? too, on Windows)\n"
    "  --version   the version of quentaro-list\n";

enum class list_action { list, help, version };

struct list_request {
  list_action action = list_action::list;
  std::string path = image_path;
  bool have_position = false;
  std::uint64_t position = 0;
};

// The first -h, --help or --version wins over everything after it.
failure parse_arguments(int argc, char** argv, list_request& request) {
  bool have_path = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help" || asks_windows_help(arg)) {
      request.action = list_action::help;
      return {};
    }
    if (arg == "--version") {
      request.action = list_action::version;
      return {};
    }
    if (arg == "--at") {
      if (request.have_position || i + 1 >= argc ||
          !parse_position(argv[i + 1], request.position)) {
        return {failure_kind::list_usage};
      }
      request.have_position = true;
      ++i;
    } else if ((arg.size() > 1 && arg[0] == '-') || have_path) {
      return {failure_kind::list_usage};  // an unknown option, or a second image
    } else {
      request.path = arg;
      have_path = true;
    }
  }
  return {};
}

failure list_named(const list_request& request, std::string& listing) {
  std_disk files;
  const taken_object<image_source> image = files.open_image(request.path.c_str());
  if (image == nullptr) return {failure_kind::image_not_found, 0, request.path};
  return list_image(request.path, *image, request.have_position ? &request.position : nullptr,
                    listing);
}

// Standard output is checked as a file is: a full disk fails the run.
failure print(const std::string& text) {
  if (!write_text(text, stdout)) return {failure_kind::cannot_write_listing};
  return {};
}

// The whole run but for printing a failure.
failure run(int argc, char** argv) {
  list_request request;
  if (const failure f = parse_arguments(argc, argv, request)) return f;
  if (request.action == list_action::help) {
    return print(format_message({failure_kind::list_usage}) + help);
  }
  if (request.action == list_action::version) {
    return print(std::string("quentaro-list ") + quentaro_version + "\n");
  }
  std::string listing;
  if (const failure f = list_named(request, listing)) return f;
  return print(listing);
}

}  // namespace

int main(int argc, char** argv) {
  // On Windows the arguments are UTF-8, the code page the manifest asks for.
  prepare_standard_streams();
  message_room room;
  if (!room.held()) return end_run_without_room();
  const bool alone = alone_on_console();
  return end_run(room, run(argc, argv), "", alone, {});
}

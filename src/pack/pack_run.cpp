#include "pack/pack_run.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "common/default_names.h"
#include "common/disk.h"
#include "config/run_context.h"
#include "image/image_layout.h"
#include "pack/pack.h"
#include "platform/native_file.h"
#include "platform/std_disk.h"
#include "tool/help_switch.h"
#include "tool/tool_options.h"

namespace {

constexpr char about[] =
    "\n"
    "Packs a cartridge image from a configuration: the emulator core, the IPL ROM\n"
    "and the tapes of up to 16 titles, each file named by a line of it.\n"
    "\n";
constexpr char after[] =
    "\n"
    "The image is QUENTARO.GBA in the current folder, replaced if it is there.\n"
    "Relative paths in the configuration are taken from the current folder too.\n";
constexpr char config_operand[] = "CONFIG";

std::string help() {
  const std::size_t column = help_column(tool_id::pack, config_operand);
  return QUENTARO_PACK_USAGE + std::string(about) +
         help_row(config_operand,
                  "the configuration; QUENTARO.CFG in the current folder by default", column) +
         option_rows(tool_id::pack, column) + after;
}

// The first argument is always the configuration's path: an option only when
// no file of that name is there.
tool_option what_is_asked(const std::string& first) {
  const tool_option option = option_spelled(tool_id::pack, first);
  return option != tool_option::none && !names_a_file(first) ? option : tool_option::none;
}

// The folder part of a path as written, its last separator kept: "C:" of
// "C:x.cfg" too on Windows, where a drive's letter and colon begin a path.
std::size_t folder_length(const std::string& path) {
  std::size_t length = path.size();
  while (length > 0 && !is_path_separator(path[length - 1])) --length;
#ifdef _WIN32
  if (length == 0 && path.size() > 2 && path[1] == ':') length = 2;
#endif
  return length;
}

failure enter_folder(const pack_place& place, const std::string& named) {
  if (place.folder.empty()) return {};
  std::error_code error;
  std::filesystem::current_path(native_path(place.folder.c_str()), error);
  if (error) return {failure_kind::cannot_enter_folder, 0, named};
  return {};
}

// `done` names the image where it went, and the configuration as the
// command line did.
failure pack_and_say(const char* argument, bool alone, std::string& done) {
  const pack_place place = place_of_pack(alone, argument);
  const std::string named = argument != nullptr ? argument : default_config_path;
  if (failure f = enter_folder(place, named)) return f;
  std_disk files;
  // About 70 KiB of fixed tables: kept off the stack.
  const taken_object<run_context> context = take_object<run_context>();
  if (context == nullptr) return {failure_kind::no_memory_to_read, 0, place.config_path};
  if (failure f = pack(place.config_path.c_str(), files, *context)) return f;
  done = packed_line(place.folder + image_path, named, context->catalogue.title_count(),
                     layout_of(*context).size);
  return {};
}

}  // namespace

pack_place place_of_pack(bool alone, const char* argument) {
  if (!alone || argument == nullptr) {
    return {{}, argument != nullptr ? argument : default_config_path};
  }
  const std::string path = argument;
  const std::size_t length = folder_length(path);
  // A path that ends at its folder names no file in it: refused where it is.
  if (length == 0 || length == path.size()) return {{}, path};
  // A configuration named from the current folder is named again from its own.
  const bool absolute = native_path(argument).is_absolute();
  return {path.substr(0, length), absolute ? path : path.substr(length)};
}

int run_pack(int argc, char** argv, bool alone, message_room& room, const tool_streams& streams) {
  const char* argument = argc > 1 ? argv[1] : nullptr;
  failure f;
  std::string done;
  switch (what_is_asked(argument ? argument : default_config_path)) {
    case tool_option::help:
      f = print_text(help(), streams.out);
      break;
    case tool_option::version:
      f = print_text(version_line(tool_id::pack), streams.out);
      break;
    default:
      f = pack_and_say(argument, alone, done);
      break;
  }
  return end_run(room, f, done, alone, streams);
}

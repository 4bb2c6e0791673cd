#include "unpack/unpack_run.h"

#include <string>

#include "format/locate_directory.h"
#include "platform/std_disk.h"
#include "tool/tool_options.h"
#include "unpack/unpack_folder.h"
#include "unpack/unpack_plan.h"

namespace {

// After the usage line, which is the message of a wrong command line.
constexpr char about[] =
    "Makes the new folder DIR from a cartridge image packed by quentaro-pack:\n"
    "QUENTARO.CFG, the emulator core, the IPL ROM and one tape per title, such\n"
    "that quentaro-pack run in DIR packs the same image again.\n"
    "\n";

std::string help() {
  return format_message({failure_kind::unpack_usage}) + about +
         option_rows(tool_id::unpack, help_column(tool_id::unpack));
}

// Usage for anything but one of the two options, at most one --at, and
// exactly an image and a folder; with neither option, that is said first.
failure check_command_line(const command_line& line) {
  if (line.asked == command_asked::wrong) return {failure_kind::unpack_usage};
  if (line.part == tool_option::none) return {failure_kind::unpack_without_given_part};
  // An empty DIR names no folder: nothing could be made beside it.
  if (line.path_count != 2 || line.paths[1].empty()) return {failure_kind::unpack_usage};
  return {};
}

failure unpack(const command_line& line, std::string& done) {
  const std::string& image_name = line.paths[0];
  const std::string& dir = line.paths[1];
  const given_part which = line.part == tool_option::core ? given_part::core : given_part::ipl_rom;
  std_disk files;
  no_image why;
  const taken_object<image_source> image = files.open_image(image_name.c_str(), why);
  if (image == nullptr) return no_image_failure(why, image_name);
  const taken_object<image_source> given = files.open_image(line.part_path.c_str(), why);
  if (given == nullptr) {
    return {
        which == given_part::core ? failure_kind::core_not_found : failure_kind::ipl_rom_not_found,
        0, line.part_path};
  }
  // Sixteen 32-byte entries and the spans: kept off the stack with the rest.
  const taken_object<unpack_plan> plan = take_object<unpack_plan>();
  if (plan == nullptr) return {failure_kind::no_memory_to_read, 0, image_name};
  if (failure f =
          unpack_image(files, *image, image_name, line.has_position ? &line.position : nullptr,
                       which, *given, line.part_path, dir, *plan)) {
    return f;
  }
  done = unpacked_line(image_name, dir, plan->directory.title_count);
  return {};
}

// The whole run but for its end.
failure unpack_as_asked(int argc, char** argv, std::FILE* out, std::string& done) {
  const command_line line = read_command_line(tool_id::unpack, argc, argv, 2);
  switch (line.asked) {
    case command_asked::help:
      return print_text(help(), out);
    case command_asked::version:
      return print_text(version_line(tool_id::unpack), out);
    case command_asked::wrong:
    case command_asked::run:
      break;
  }
  if (failure f = check_command_line(line)) return f;
  return unpack(line, done);
}

}  // namespace

int run_unpack(int argc, char** argv, bool alone, message_room& room, const tool_streams& streams) {
  std::string done;
  const failure f = unpack_as_asked(argc, argv, streams.out, done);
  return end_run(room, f, done, alone, streams);
}

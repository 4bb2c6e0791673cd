/*
 * Runs the lister from its command line to its exit status. The command line is read first and
 * picks help, the version, a usage failure or a listing. Each way ends in a failure value, empty
 * on success, which end_run turns into the status.
 */
#include "list/list_run.h"

#include <string>

#include "common/default_names.h"
#include "format/locate_directory.h"
#include "list/list_image.h"
#include "platform/std_disk.h"
#include "tool/tool_options.h"

namespace {

// After the usage line, which is the message of a wrong command line.
constexpr char about[] =
    "Lists the titles of a cartridge image packed by quentaro-pack: each title's\n"
    "name, how many bytes of tape data it has and where they begin (counted from\n"
    "the directory), and which key each button stands for.\n"
    "\n";
constexpr char image_operand[] = "IMAGE";

std::string help() {
  // One column serves the operand's row and the options' rows, so that their descriptions line up.
  const std::size_t column = help_column(tool_id::list, image_operand);
  return format_message({failure_kind::list_usage}) + about +
         help_row(image_operand, "the image; QUENTARO.GBA by default", column) +
         option_rows(tool_id::list, column);
}

failure list_named(const command_line& line, std::string& listing) {
  // Without an operand the image is the packer's own output name.
  const std::string path = line.path_count > 0 ? line.paths[0] : image_path;
  std_disk files;
  no_image why;
  const taken_object<image_source> image = files.open_image(path.c_str(), why);
  if (image == nullptr) return no_image_failure(why, path);
  // A null position leaves list_image to search for the directory; a given one fixes where it must
  // begin.
  return list_image(path, *image, line.has_position ? &line.position : nullptr, listing);
}

// Standard output is checked as a file is: a full disk fails the run.
failure print(const std::string& text, std::FILE* out) {
  if (!write_text(text, out)) return {failure_kind::cannot_write_listing};
  return {};
}

// The whole run but for its end.
failure list_as_asked(int argc, char** argv, std::FILE* out) {
  const command_line line = read_command_line(tool_id::list, argc, argv, 1);
  switch (line.asked) {
    case command_asked::help:
      return print(help(), out);
    case command_asked::version:
      return print(version_line(tool_id::list), out);
    case command_asked::wrong:
      return {failure_kind::list_usage};
    case command_asked::run:
      break;
  }
  // The text is gathered whole before any is printed, so an image that cannot be listed puts
  // nothing on standard output.
  std::string listing;
  if (const failure f = list_named(line, listing)) return f;
  return print(listing, out);
}

}  // namespace

int run_list(int argc, char** argv, bool alone, message_room& room, const tool_streams& streams) {
  return end_run(room, list_as_asked(argc, argv, streams.out), "", alone, streams);
}

#include "common/failure.h"

namespace {

std::string numbered(int line, const char* text) { return std::to_string(line) + ": " + text; }

std::string quoted(const char* before, const std::string& text, const char* after) {
  return before + text + after;
}

}  // namespace

std::string format_message(const failure& f) {
  switch (f.kind) {
    case failure_kind::none:
      return {};
    case failure_kind::config_not_found:
      return quoted("Config file '", f.text, "' was not found\n");
    case failure_kind::cannot_read:
      return quoted("Cannot read '", f.text, "'\n");
    case failure_kind::no_title:
      return numbered(f.line, "No title was specified\n");
    case failure_kind::no_tape_image:
      return numbered(f.line, "No tape image file was specified\n");
    case failure_kind::core_not_found:
      return quoted("Emulator core file '", f.text, "' was not found\n");
    case failure_kind::no_ipl_rom:
      return "No IPL ROM image was specified\n";
    case failure_kind::parameter_missing:
      return numbered(f.line, "Parameter missing\n");
    case failure_kind::cannot_find:
      return numbered(f.line, quoted("Cannot find '", f.text, "'\n").c_str());
    case failure_kind::too_many_titles:
      return "Too many titles\n";
    case failure_kind::title_first:
      return numbered(f.line, "'TITLE' identifier should appear first\n");
    case failure_kind::illegal_identifier:
      return numbered(f.line, "Illegal identifier\n");
    case failure_kind::too_many_tapes:
      return numbered(f.line, "Too many tape image files\n");
    case failure_kind::too_much_tape_data:
      return numbered(f.line, "Too much tape image data\n");
    case failure_kind::unknown_key:
      return numbered(f.line, quoted("Unknown key identifier: '", f.text, "'\n").c_str());
    case failure_kind::cannot_create_output:
      return "Cannot create an output file\n";
    case failure_kind::cannot_write_output:
      return "Cannot write the output file\n";
    case failure_kind::changed_while_writing:
      return quoted("'", f.text, "' changed while the image was being written\n");
    case failure_kind::out_of_memory:
      return quoted("Not enough memory to copy '", f.text, "'\n");
    case failure_kind::image_not_found:
      return quoted("Image file '", f.text, "' was not found\n");
    case failure_kind::image_empty:
      return quoted("Image file '", f.text, "' is empty\n");
    case failure_kind::no_directory:
      return quoted("No title directory found in '", f.text, "'\n");
    case failure_kind::no_directory_at:
      return "No title directory at byte " + std::to_string(f.position) +
             quoted(" of '", f.text, "'\n");
    case failure_kind::cannot_write_listing:
      return "Cannot write the listing\n";
    case failure_kind::list_usage:
      return "Usage: quentaro-list [--at BYTES] [IMAGE]\n";
  }
  return {};
}

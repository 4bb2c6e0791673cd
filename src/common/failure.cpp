/*
 * Turns a failure value into the text a user reads, by switching on its kind and filling in the
 * fields that kind uses. Three helpers supply the shared shapes: a line number in front, a text
 * set between two fragments, and the refusal of a title. They nest, and the innermost fragment
 * brings the closing line feed, so a caller prints the result as it is. Nothing is kept between
 * calls, and the failure is only read.
 */
#include "common/failure.h"

namespace {

std::string numbered(int line, const char* text) { return std::to_string(line) + ": " + text; }

// The quote marks belong to `before` and `after`, so each caller must open and close them; `text`
// goes in unescaped, even if it holds a quote itself.
std::string quoted(const char* before, const std::string& text, const char* after) {
  return before + text + after;
}

// Here f.line is a title's number, not a configuration line, and f.text stands without quotes.
// Unlike the other helpers, this one adds the line feed, so `reason` must come without it.
std::string title_refused(const failure& f, const char* reason) {
  return "Title " + std::to_string(f.line) + " " + f.text + " cannot be configured: " + reason +
         "\n";
}

}  // namespace

std::string format_message(const failure& f) {
  switch (f.kind) {
    case failure_kind::none:
      // An empty string, without even a line feed. end_run tests the failure first and so never
      // asks for this one.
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
      // The text opens this sentence, so the fragment before it is just the quote mark.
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
      // The one message here that reads f.position, which the failure constructor does not take:
      // it stays 0 unless set afterwards. Position 4096 and text "x.bin" give "No title directory
      // at byte 4096 of 'x.bin'\n".
      return "No title directory at byte " + std::to_string(f.position) +
             quoted(" of '", f.text, "'\n");
    case failure_kind::cannot_write_listing:
      return "Cannot write the listing\n";
    case failure_kind::list_usage:
      return "Usage: quentaro-list [--at BYTES] [IMAGE]\n";
    case failure_kind::ipl_rom_not_found:
      return quoted("IPL ROM image '", f.text, "' was not found\n");
    case failure_kind::core_not_at_start:
      return quoted("The image does not begin with the emulator core '", f.text, "'\n");
    case failure_kind::core_leaves_no_ipl_rom:
      return quoted("The emulator core '", f.text,
                    "' leaves no room for an IPL ROM before the directory\n");
    case failure_kind::ipl_rom_not_before_directory:
      return quoted("The image does not hold the IPL ROM image '", f.text,
                    "' just before its directory\n");
    case failure_kind::ipl_rom_leaves_no_core:
      return quoted("The IPL ROM image '", f.text,
                    "' leaves no room for an emulator core before it\n");
    case failure_kind::title_name_empty:
      return title_refused(f, "its name is empty");
    case failure_kind::title_name_line_break:
      return title_refused(f, "its name holds a line feed or carriage return");
    case failure_kind::title_name_leading_space:
      return title_refused(f, "its name begins with whitespace");
    case failure_kind::title_name_trailing_space:
      return title_refused(f, "its name ends with whitespace");
    case failure_kind::title_name_after_nul:
      return title_refused(f, "its name holds bytes after a NUL");
    case failure_kind::title_sixth_slot:
      return title_refused(f, "its sixth key slot is set");
    case failure_kind::title_no_data:
      return title_refused(f, "it has no tape data");
    case failure_kind::folder_exists:
      return quoted("'", f.text, "' already exists\n");
    case failure_kind::cannot_create_folder:
      return quoted("Cannot create the folder '", f.text, "'\n");
    case failure_kind::cannot_write_folder:
      return quoted("Cannot write the folder '", f.text, "'\n");
    case failure_kind::unpack_usage:
      return "Usage: quentaro-unpack (--core FILE | --ipl-rom FILE) [--at BYTES] IMAGE DIR\n";
    case failure_kind::unpack_without_given_part:
      // Two lines: the explanation, then the usage line, taken by calling this function again with
      // a failure made from the kind alone. That call goes one level deep, as unpack_usage returns
      // a fixed text and reads no other field.
      return "Either --core or --ipl-rom is needed: the emulator core or the IPL ROM that the "
             "image was packed with\n" +
             format_message({failure_kind::unpack_usage});
    case failure_kind::cannot_write_help:
      // print_text returns this kind when standard output refused its text. end_run writes
      // messages to its `err` stream, so this one does not depend on the stream that just failed.
      return "Cannot write to standard output\n";
  }
  return {};
}

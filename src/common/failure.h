// What stopped a run, as a value. Errors travel back to the driver as one of
// these; format_message turns it into the single line the user sees.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

enum class failure_kind {
  none,
  config_not_found,
  cannot_read,
  no_title,
  no_tape_image,
  core_not_found,
  no_ipl_rom,
  parameter_missing,
  cannot_find,
  too_many_titles,
  title_first,
  illegal_identifier,
  too_many_tapes,
  too_much_tape_data,
  unknown_key,
  cannot_create_output,
  cannot_write_output,
  changed_while_writing,
  out_of_memory,
  // quentaro-list's own; cannot_read serves it too.
  image_not_found,
  image_empty,
  no_directory,
  no_directory_at,
  cannot_write_listing,
  list_usage,
  // Unpacking an image into a folder
  ipl_rom_not_found,
  core_not_at_start,
  core_leaves_no_ipl_rom,
  ipl_rom_not_before_directory,
  ipl_rom_leaves_no_core,
  title_name_empty,
  title_name_line_break,
  title_name_leading_space,
  title_name_trailing_space,
  title_name_after_nul,
  title_sixth_slot,
  title_no_data,
  folder_exists,
  cannot_create_folder,
  cannot_write_folder,
  unpack_usage,
  unpack_without_given_part,  // the usage, after what it lacks
  cannot_write_help,
};

struct failure {
  failure() = default;
  failure(failure_kind k, int at_line = 0, std::string quoted = {})
      : kind(k), line(at_line), text(std::move(quoted)) {}

  failure_kind kind = failure_kind::none;
  int line = 0;  // the configuration line, or the title, for the kinds whose message is numbered
  std::string text;            // the path or value that the message quotes
  std::uint64_t position = 0;  // the byte of the image, for no_directory_at

  explicit operator bool() const { return kind != failure_kind::none; }
};

// The message for a failure, line feed included; empty for failure_kind::none.
std::string format_message(const failure& f);

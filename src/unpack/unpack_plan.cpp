#include "unpack/unpack_plan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/memory.h"
#include "config/config_writer.h"
#include "config/line_text.h"
#include "format/directory_entry.h"
#include "format/key_names.h"
#include "format/locate_directory.h"

namespace {

constexpr std::size_t compare_chunk = std::size_t{64} * 1024;

enum class compared { same, different, image_unreadable, given_unreadable, no_memory };

// Whether the image holds the whole of `given` from `offset` on.
compared compare_span(image_source& image, std::uint64_t offset, image_source& given) {
  const taken_array<std::uint8_t> buffer = take_array<std::uint8_t>(2 * compare_chunk);
  if (buffer == nullptr) return compared::no_memory;
  std::uint8_t* const ours = buffer.get();
  std::uint8_t* const theirs = ours + compare_chunk;
  const std::uint64_t size = given.size();
  for (std::uint64_t done = 0; done < size;) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(compare_chunk, size - done));
    if (!given.read(done, theirs, count)) return compared::given_unreadable;
    if (!image.read(offset + done, ours, count)) return compared::image_unreadable;
    if (std::memcmp(ours, theirs, count) != 0) return compared::different;
    done += count;
  }
  return compared::same;
}

// The core and the IPL ROM: the front of the image, up to the directory,
// split where the given part ends or begins.
failure split_front(image_source& image, given_part which, image_source& given,
                    const std::string& given_name, const std::string& image_name,
                    unpack_plan& plan) {
  const bool core = which == given_part::core;
  const failure_subject about = core ? about_core : about_ipl_rom;
  const std::uint64_t front = plan.directory.at;
  const std::uint64_t size = given.size();
  if (size == 0) {
    return {core ? failure_kind::core_not_found : failure_kind::ipl_rom_not_found, 0, given_name,
            about};
  }
  if (size >= front) {
    return {core ? failure_kind::core_leaves_no_ipl_rom : failure_kind::ipl_rom_leaves_no_core, 0,
            given_name, about};
  }
  const std::uint64_t given_at = core ? 0 : front - size;
  switch (compare_span(image, given_at, given)) {
    case compared::same:
      break;
    case compared::different:
      return {core ? failure_kind::core_not_at_start : failure_kind::ipl_rom_not_before_directory,
              0, given_name, about};
    case compared::image_unreadable:
      return {failure_kind::cannot_read, 0, image_name};
    case compared::given_unreadable:
      return {failure_kind::cannot_read, 0, given_name, about};
    case compared::no_memory:
      return {failure_kind::no_memory_to_read, 0, image_name};
  }
  const std::uint64_t core_size = core ? size : front - size;
  plan.core = {unpacked_core_name, 0, core_size};
  plan.ipl_rom = {unpacked_ipl_rom_name, core_size, front - core_size};
  return {};
}

// What a TITLE line's value must be for the packer to store these 16 bytes
// again: the value is cut of whitespace at both ends, a line ends at a line
// feed, and the name is the value's first 16 bytes, NUL-filled. Empty when
// no line can give them, with the reason in `refusal`. Titles count from 0.
std::string title_value(const std::uint8_t* stored, int title, failure& refusal) {
  std::size_t length = 0;
  while (length < name_length && stored[length] != 0) ++length;
  const std::string name(reinterpret_cast<const char*>(stored), length);
  const auto refuse = [&](failure_kind kind) {
    refusal = {kind, title + 1, quote_name(stored), about_title(title)};
    return std::string();
  };
  if (length == 0) return refuse(failure_kind::title_name_empty);
  for (std::size_t i = length; i < name_length; ++i) {
    if (stored[i] != 0) return refuse(failure_kind::title_name_after_nul);
  }
  // A carriage return could stand inside a line, but hardly survives an
  // editor or a copy that changes line ends.
  if (name.find_first_of("\n\r") != std::string::npos) {
    return refuse(failure_kind::title_name_line_break);
  }
  if (is_space(name.front())) return refuse(failure_kind::title_name_leading_space);
  if (!is_space(name.back())) return name;
  if (length < name_length) return refuse(failure_kind::title_name_trailing_space);
  // A 17th byte that is not whitespace keeps the 16th; the packer cuts it.
  return name + ".";
}

// The image's name in the first comment: control bytes as \xHH, so that it
// stays one line, and cut short with "..." so that the line is read as one.
std::string comment_text(const std::string& image_name) {
  const std::string before = "Unpacked from '";
  std::string text;
  std::size_t fits = 0;  // how much of the text fits before "...'"
  for (std::size_t i = 0; i < image_name.size();) {
    const auto c = static_cast<std::uint8_t>(image_name[i]);
    if (c < 0x20 || c == 0x7F) {
      append_escaped_byte(text, c);
      ++i;
    } else {
      // A character whole: its first byte and the UTF-8 continuation bytes after it.
      do {
        text += image_name[i++];
      } while (i < image_name.size() && (static_cast<std::uint8_t>(image_name[i]) & 0xC0) == 0x80);
    }
    if (before.size() + text.size() + 4 <= longest_comment) fits = text.size();
  }
  if (before.size() + text.size() + 1 > longest_comment) text = text.substr(0, fits) + "...";
  return before + text + "'";
}

}  // namespace

std::string unpacked_tape_name(int title) {
  const int number = title + 1;
  return std::string("title") + static_cast<char>('0' + number / 10) +
         static_cast<char>('0' + number % 10) + ".tape";
}

failure plan_unpack(image_source& image, const std::uint64_t* at, given_part which,
                    image_source& given, const std::string& given_name,
                    const std::string& image_name, unpack_plan& plan) {
  plan = unpack_plan{};
  // Found as quentaro-list finds it, with its messages.
  if (failure f = locate_directory(image_name, image, at, plan.directory)) return f;
  const found_directory& directory = plan.directory;
  if (failure f = split_front(image, which, given, given_name, image_name, plan)) return f;
  const int n = directory.title_count;

  std::vector<config_line> lines = {{comment_line, comment_text(image_name)},
                                    {keyword_core, plan.core.name},
                                    {keyword_ipl_rom, plan.ipl_rom.name}};
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* entry = directory.entries[k];
    failure refusal;
    const std::string value = title_value(entry, k, refusal);
    if (refusal) return refusal;
    if (!entry_key_slot(entry, slot_spare).unassigned()) {
      return {failure_kind::title_sixth_slot, k + 1, quote_name(entry), about_title(k)};
    }
    const std::uint32_t offset = entry_offset(entry);
    const std::uint32_t next = entry_offset(directory.entries[k + 1]);
    if (next <= offset) {
      return {failure_kind::title_no_data, k + 1, quote_name(entry), about_title(k)};
    }
    plan.tapes[k] = {unpacked_tape_name(k), directory.at + offset, next - offset};

    const char* note = value.size() > name_length
                           ? "The name ends in whitespace: the \".\" after its 16 bytes keeps it, "
                             "and is cut"
                           : "";
    lines.push_back({keyword_title, value, note});
    lines.push_back({keyword_tape, plan.tapes[k].name});
    for (int slot = 0; slot < button_count; ++slot) {
      // A found directory holds named keys only.
      if (const key_name* key = slot_key(entry_key_slot(entry, slot))) {
        lines.push_back({button_keyword(slot), key->name});
      }
    }
  }
  plan.config = write_config(lines, config_layout::aligned);
  return {};
}

#include "config/config_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "config/config_syntax.h"
#include "config/line_text.h"
#include "format/key_names.h"

namespace {

failure at_line(failure_kind kind, const run_context& context, failure_subject about = {},
                const char* text = "") {
  return {kind, context.line_number, text, about};
}

// Values are shorter than a line, so they always fit; the cut only guards.
void copy_path(char (&target)[path_capacity], const char* value) {
  const std::size_t length = std::min(std::strlen(value), path_capacity - 1);
  std::memcpy(target, value, length);
  target[length] = '\0';
}

failure read_file_line(char* rest, char (&path)[path_capacity], std::uint64_t& size,
                       failure_subject about, const run_context& context, disk& files) {
  const char* value = get_value(rest);
  if (value == nullptr) return at_line(failure_kind::parameter_missing, context, about);
  copy_path(path, value);
  size = files.file_size(value);
  if (size == 0) return at_line(failure_kind::cannot_find, context, about, value);
  return {};
}

failure read_core(char* rest, run_context& context, disk& files) {
  return read_file_line(rest, context.core_path, context.core_size, about_core, context, files);
}

failure read_ipl_rom(char* rest, run_context& context, disk& files) {
  return read_file_line(rest, context.ipl_rom_path, context.ipl_rom_size, about_ipl_rom, context,
                        files);
}

failure read_title(char* rest, run_context& context, disk&) {
  title_catalogue& catalogue = context.catalogue;
  if (catalogue.current >= 0 && catalogue.records[catalogue.current].tape_count == 0) {
    return at_line(failure_kind::no_tape_image, context, about_tapes(catalogue.current));
  }
  if (catalogue.title_count() == max_titles) {
    return {failure_kind::too_many_titles, 0, {}, about_titles};
  }
  const char* value = get_value(rest);
  if (value == nullptr) {
    return at_line(failure_kind::parameter_missing, context, about_title(catalogue.current + 1));
  }
  title_record& title = catalogue.records[++catalogue.current];
  const std::size_t whole = std::strlen(value);
  const std::size_t length = std::min(whole, name_length);
  std::memcpy(title.name, value, length);  // the rest of the name stays NUL
  if (whole > name_length) {
    const bool splits = (static_cast<unsigned char>(value[name_length]) & 0xC0) == 0x80;
    context.cut_names[catalogue.current] = {context.line_number, static_cast<std::uint32_t>(whole),
                                            splits};
  }
  title.data_offset = context.tape_total;
  return {};
}

failure read_tape(char* rest, run_context& context, disk& files) {
  title_catalogue& catalogue = context.catalogue;
  if (catalogue.current < 0) return at_line(failure_kind::title_first, context);
  const int k = catalogue.current;
  title_record& title = catalogue.records[k];
  if (title.tape_count == max_tapes) {
    return at_line(failure_kind::too_many_tapes, context, about_tapes(k));
  }
  const failure_subject about = about_tape(k, title.tape_count);
  const char* value = get_value(rest);
  if (value == nullptr) return at_line(failure_kind::parameter_missing, context, about);
  const int index = title.tape_count++;
  copy_path(title.tape_paths[index], value);
  const std::uint64_t size = files.file_size(value);
  if (size == 0) return at_line(failure_kind::cannot_find, context, about, value);
  // tape_total is signed 32-bit and the directory's offsets unsigned 32-bit:
  // refuse a total that would wrap rather than write offsets that lie.
  if (size > static_cast<std::uint64_t>(INT32_MAX - context.tape_total)) {
    return at_line(failure_kind::too_much_tape_data, context, about);
  }
  title.tape_sizes[index] = static_cast<std::uint32_t>(size);
  context.tape_total += static_cast<std::int32_t>(size);
  return {};
}

// A, B, L, R and START: which key of the computer the button stands for in
// the current title. A later line for the same button replaces the earlier.
// One letter takes any line that begins with it: RUN: is an R line.
template <key_slot slot>
failure read_button(char* rest, run_context& context, disk&) {
  title_catalogue& catalogue = context.catalogue;
  if (catalogue.current < 0) return at_line(failure_kind::title_first, context);
  const failure_subject about = about_button(catalogue.current, slot);
  const char* value = get_value(rest);
  if (value == nullptr) return at_line(failure_kind::parameter_missing, context, about);
  const key_name* key = find_key(value);
  if (key == nullptr) return at_line(failure_kind::unknown_key, context, about, value);
  title_record& title = catalogue.records[catalogue.current];
  title.key_row[slot] = key->row;
  title.key_mask[slot] = key->mask;
  return {};
}

using line_reader = failure (*)(char* rest, run_context& context, disk& files);

constexpr line_reader read_a = read_button<slot_a>;
constexpr line_reader read_b = read_button<slot_b>;
constexpr line_reader read_l = read_button<slot_l>;
constexpr line_reader read_r = read_button<slot_r>;
constexpr line_reader read_start = read_button<slot_start>;

// Each keyword's reader, made from the keyword table: read_<name>, in the
// table's order.
#define QUENTARO_KEYWORD_READER(name, word) read_##name,
constexpr line_reader readers[] = {QUENTARO_KEYWORDS(QUENTARO_KEYWORD_READER)};
#undef QUENTARO_KEYWORD_READER

failure read_line(char* line, run_context& context, disk& files) {
  if (line[0] == comment_mark) return {};
  for (int k = 0; k < keyword_count; ++k) {
    const char* word = keyword_words[k];
    if (matches_keyword(line, word)) return readers[k](line + std::strlen(word), context, files);
  }
  const char* first = skip_space(line);
  if (*first == '\0' || *first == comment_mark) return {};
  return at_line(failure_kind::illegal_identifier, context);
}

// The configuration's reads as they would be without a UTF-8 byte order
// mark at its very start, which editors on Windows put there: the first
// read without its three bytes, and each read after it joined on by them,
// until a line feed ends one and the reads line up again. A read that
// ends, without a line feed, before it is full ended at a NUL (or at the
// end): the line ends with it there, as the rest of a read after a NUL is
// dropped, and the reads go on as they come. So every line is what it is
// without the mark but where a NUL stands in a read after the first before
// the first line feed: the bytes dropped after it are then those of this
// read, three further on.
class without_byte_order_mark : public line_source {
 public:
  explicit without_byte_order_mark(line_source& lines) : lines_(lines) {}

  line_read read_line(char (&line)[line_capacity]) override {
    if (state_ == state::passing) return lines_.read_line(line);
    if (state_ == state::first) {
      state_ = state::passing;
      const line_read read = lines_.read_line(line);
      if (read != line_read::line || std::strncmp(line, byte_order_mark, 3) != 0) return read;
      state_ = state::joining;
      take_piece(line, 3);
      if (piece_length_ == 0 && cut_) return after_mark_alone(line);
    }
    return joined_line(line);
  }

 private:
  enum class state { first, joining, passing };

  void take_piece(const char* read, std::size_t skip) {
    const std::size_t length = std::strlen(read);
    std::memcpy(piece_, read + skip, length - skip);
    piece_length_ = length - skip;
    at_ = 0;
    cut_ = length < line_capacity - 1 && (length == 0 || read[length - 1] != '\n');
  }

  // A first read of the mark alone ended at the end, or at a NUL, which
  // made an empty line: the next read tells which, and is kept.
  line_read after_mark_alone(char (&line)[line_capacity]) {
    char read[line_capacity];
    const line_read next = lines_.read_line(read);
    if (next != line_read::line) return next;
    take_piece(read, 0);
    line[0] = '\0';
    return line_read::line;
  }

  line_read joined_line(char (&line)[line_capacity]) {
    if (at_ == piece_length_ && cut_) {
      // A read that ended early, taken whole by the line before.
      state_ = state::passing;
      return lines_.read_line(line);
    }
    std::size_t length = 0;
    bool ended = false;
    while (!ended) {
      if (at_ == piece_length_ && cut_) {
        state_ = state::passing;  // the line ends where its read's text ended
        break;
      }
      if (at_ == piece_length_) {
        char read[line_capacity];
        const line_read next = lines_.read_line(read);
        if (next != line_read::line) {
          state_ = state::passing;
          if (length == 0 || next == line_read::error) return next;
          break;
        }
        take_piece(read, 0);
      }
      at_ += take_line_bytes(piece_ + at_, piece_length_ - at_, line, length, ended);
    }
    if (ended && at_ == piece_length_ && line[length - 1] == '\n') state_ = state::passing;
    line[length] = '\0';
    return line_read::line;
  }

  line_source& lines_;
  state state_ = state::first;
  char piece_[line_capacity];
  std::size_t piece_length_ = 0;
  std::size_t at_ = 0;
  bool cut_ = false;
};

}  // namespace

failure read_configuration(line_source& configuration, const char* config_path,
                           run_context& context, disk& files) {
  without_byte_order_mark lines(configuration);
  char line[line_capacity];
  for (;;) {
    switch (lines.read_line(line)) {
      case line_read::line:
        break;
      case line_read::end:
        return {};
      case line_read::error:
        return {failure_kind::cannot_read, 0, config_path};
    }
    // Saturates rather than overflows on an endless input such as a device.
    if (context.line_number < INT32_MAX) ++context.line_number;
    if (failure f = read_line(line, context, files)) return f;
  }
}

// Fuzzes a whole run over arbitrary configuration bytes: the reading loop,
// get_value, find_key, the end-of-file checks and the image writer, on a disk
// made up from the input. Beyond not crashing, every run must keep the
// reader's rules, checked here after each input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "config/config_syntax.h"
#include "config/run_context.h"
#include "format/key_names.h"
#include "fuzz_disk.h"
#include "fuzz_targets.h"
#include "image/image_writer.h"
#include "pack/pack.h"

namespace {

// Ends a broken rule in abort, which a fuzzing engine reports as a crash and keeps the input for.
// Unlike assert, it still works in a build that defines NDEBUG.
void require(bool holds, const char* rule) {
  if (!holds) {
    std::fprintf(stderr, "rule broken: %s\n", rule);
    std::abort();
  }
}

// How many lines the reader must see: reads of at most 255 bytes, each ending
// after a line feed, of the text after a UTF-8 byte order mark at its start.
int count_reads(std::string text) {
  if (text.compare(0, 3, byte_order_mark) == 0) text.erase(0, 3);
  int reads = 0;
  char line[line_capacity];
  for (std::size_t at = 0; at < text.size(); ++reads) {
    std::size_t length = 0;
    bool ended = false;
    at += take_line_bytes(text.data() + at, text.size() - at, line, length, ended);
  }
  return reads;
}

bool is_numbered(failure_kind kind) { return facts_of(kind).form == message_form::at_line; }

std::uint32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast keeps a byte of 0x80 or more from being sign-extended into the bits above it. Bytes
  // 20 02 00 00 give 0x220. Nothing here checks the range: the caller must know that four bytes
  // follow `at`.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

bool is_key_encoding(std::uint8_t mask, std::uint8_t row_byte) {
  // A slot without a key: no mask bit, and row 0 in the form that the row byte takes, 0xF0 plus
  // the row.
  if (mask == 0x00 && row_byte == 0xF0) return true;
  for (const key_name& key : key_names) {
    if (key.mask == mask && 0xF0 + key.row == row_byte) return true;
  }
  return false;
}

// Holds after refused runs as well as successful ones, so a reader that stops halfway must still
// leave a consistent catalogue.
void check_catalogue(const run_context& c, bool succeeded) {
  require(std::strlen(c.core_path) < path_capacity, "core path fits");
  require(std::strlen(c.ipl_rom_path) < path_capacity, "IPL ROM path fits");
  require(c.catalogue.current >= -1 && c.catalogue.current < max_titles, "at most 16 titles");
  // 64 bits wide, so that a sum past INT32_MAX is caught below instead of wrapping.
  std::int64_t total = 0;
  for (int k = 0; k < c.catalogue.title_count(); ++k) {
    const title_record& t = c.catalogue.records[k];
    require(t.tape_count >= 0 && t.tape_count <= max_tapes, "at most 16 tapes a title");
    // With tapes of 100 and 50 bytes in title 0, title 1 must start at 150.
    require(t.data_offset == total, "a title's offset is the size of the tapes before it");
    for (int i = 0; i < t.tape_count; ++i) {
      require(std::strlen(t.tape_paths[i]) < path_capacity, "tape path fits");
      // A refused run may have stored its last tape without adding its size to the total, so that
      // tape is left out. It belongs to the last title, so no later offset depends on it.
      const bool last_stored = k == c.catalogue.current && i == t.tape_count - 1;
      if (succeeded || !last_stored) total += t.tape_sizes[i];
    }
    for (int slot = 0; slot < key_slot_count; ++slot) {
      require(is_key_encoding(static_cast<std::uint8_t>(t.key_mask[slot]),
                              static_cast<std::uint8_t>(0xF0 + t.key_row[slot])),
              "every key slot holds a named key or nothing");
    }
    require(t.key_row[slot_spare] == 0 && t.key_mask[slot_spare] == 0, "slot 5 stays unassigned");
  }
  require(total <= INT32_MAX, "tape total within range");
  if (succeeded) require(total == c.tape_total, "tape total is the sum of the tapes");
}

// What a refusal is about is where the catalogue stopped: the title a
// refused TITLE line would open, or the current title's tapes or buttons.
void check_subject(const failure& f, const run_context& c) {
  const failure_subject& about = f.subject;
  const int current = c.catalogue.current;
  switch (about.kind) {
    case subject_kind::title:
      // The refused title has not been entered yet; with no title so far, current is -1 and the
      // refused one is 0.
      require(about.title == current + 1, "a refused title is the one its line opens");
      break;
    case subject_kind::tapes:
      require(about.title == current && current >= 0, "refused tapes are the current title's");
      break;
    case subject_kind::tape:
      // The test of current comes before the indexing, since -1 would read in front of the
      // records.
      require(about.title == current && current >= 0 && about.tape >= 0 &&
                  about.tape <= c.catalogue.records[current].tape_count,
              "a refused tape is the current title's, stored or next");
      break;
    case subject_kind::button:
      require(about.title == current && current >= 0 && about.slot >= 0 && about.slot < slot_spare,
              "a refused button is the current title's");
      break;
    default:
      break;
  }
}

// Reads the written directory back and compares it with the catalogue. Offsets count from the
// directory's start, not the image's: one title with 1000 bytes of tapes has its entry at offset
// 64 and the end entry at 1064.
void check_image(const run_context& c, const fuzz_disk& files) {
  const std::string& image = files.image;
  const int n = c.catalogue.title_count();
  const std::uint64_t directory = c.core_size + c.ipl_rom_size;
  // One entry of 32 bytes for each title and one for the end, so two titles put the first tape at
  // 96.
  const std::uint64_t first = 32u * static_cast<std::uint64_t>(n + 1);
  require(files.image_size == directory + first + static_cast<std::uint64_t>(c.tape_total),
          "image size is core, ROM, directory and tapes");
  // Must stay ahead of the loop, whose reads of the entries do not check the image's length.
  if (directory + first > image.size()) return;  // past what the disk keeps
  for (int k = 0; k <= n; ++k) {
    const std::size_t entry = directory + 32u * static_cast<std::size_t>(k);
    const std::uint32_t offset = le32(image, entry + 16);
    if (k < n) {
      const title_record& t = c.catalogue.records[k];
      require(std::memcmp(image.data() + entry, t.name, 16) == 0, "entry holds the name");
      require(offset == first + static_cast<std::uint32_t>(t.data_offset), "entry offset");
    } else {
      require(offset == first + static_cast<std::uint32_t>(c.tape_total), "end entry offset");
      // The zeros are built by count, because a literal alone would end at its first NUL.
      require(image.compare(entry, 16, std::string(16, '\0')) == 0, "end entry is zero");
    }
  }
}

}  // namespace

int fuzz_config_reader(const std::uint8_t* data, std::size_t size) {
  const std::string config(reinterpret_cast<const char*>(data), size);
  fuzz_disk files(config);
  const auto context = std::make_unique<run_context>();
  failure f = read_and_check("fuzz.cfg", files, *context);
  // Images that hold a huge file are left unwritten: their offsets have been
  // checked above, and copying gigabytes would only slow the fuzzer down.
  const bool small = context->core_size <= fuzz_disk::kept_bytes &&
                     context->ipl_rom_size <= fuzz_disk::kept_bytes &&
                     context->tape_total <= static_cast<std::int32_t>(fuzz_disk::kept_bytes);
  const bool written = !f && small;
  if (written) f = write_image(*context, files);

  const std::string message = format_message(f);
  require(f ? !message.empty() : message.empty(), "a message exactly when the run fails");
  if (f) {
    require(message.back() == '\n' && message.find('\n') == message.size() - 1,
            "one message of one line");
  }
  // After a byte order mark, a NUL before the first line feed drops the rest
  // of a read three bytes further on than without the mark (config_reader.cpp).
  const std::size_t first_line = config.find('\n');
  const bool counted = config.compare(0, 3, byte_order_mark) != 0 ||
                       config.find('\0') >= std::min(first_line, config.size());
  const int reads = count_reads(config);
  require(!counted || context->line_number <= reads, "no more lines counted than read");
  if (counted && (!f || f.kind == failure_kind::no_title)) {
    require(context->line_number == reads, "every line counted to the end");
  }
  if (is_numbered(f.kind)) {
    require(f.line == context->line_number, "the message names the line it stopped at");
    require(!counted || f.line <= reads, "line number within the file");
  }
  require(f.kind != failure_kind::cannot_read && f.kind != failure_kind::config_not_found &&
              f.kind != failure_kind::cannot_write_output &&
              f.kind != failure_kind::cannot_create_output,
          "this disk never fails");
  check_catalogue(*context, !f);
  check_subject(f, *context);
  require(files.committed == written, "an image exactly when the run succeeds");
  if (written) check_image(*context, files);
  return 0;
}

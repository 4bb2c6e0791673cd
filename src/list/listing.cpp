/*
 * Formats a directory already found as the lister's text. Sizes are not stored apart but taken as
 * differences between neighbouring entries' offsets, with the end entry closing the last title.
 */
#include "list/listing.h"

#include "config/config_syntax.h"

namespace {

std::string count_of(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string buttons(const std::uint8_t* entry) {
  std::string text;
  for (int slot = 0; slot < slot_spare; ++slot) {
    const key_slot_bytes bytes = entry_key_slot(entry, slot);
    if (bytes.unassigned()) continue;
    const key_name* key = slot_key(bytes);  // a found directory holds named keys only
    text += std::string(" ") + button_name(slot) + "=" + (key != nullptr ? key->name : "?");
  }
  // Each pair brings its own leading space, so the colon joins on directly; with no button
  // assigned nothing is added, not even the colon.
  return text.empty() ? text : ":" + text;
}

}  // namespace

// With a first offset of 100 and an end entry at 1100, the titles hold 1000 bytes.
std::uint32_t tape_data_size(const found_directory& directory) {
  return entry_offset(directory.entries[directory.title_count]) -
         entry_offset(directory.entries[0]);
}

std::string format_listing(const std::string& image_name, const found_directory& directory,
                           std::uint64_t image_size) {
  const int n = directory.title_count;
  std::string text = image_name + ": " +
                     count_of(static_cast<std::uint64_t>(n), "title", "titles") +
                     ", directory at byte " + std::to_string(directory.at) + ", " +
                     count_of(tape_data_size(directory), "byte", "bytes") +
                     " of tape data, image " + count_of(image_size, "byte", "bytes") + "\n";
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* entry = directory.entries[k];
    const std::uint32_t offset = entry_offset(entry);
    // For the last title this is the end entry, so k + 1 stays within the directory.
    const std::uint32_t next = entry_offset(directory.entries[k + 1]);
    text += std::to_string(k + 1) + " " + quote_name(entry) + " " +
            count_of(next - offset, "byte", "bytes") + " at " + std::to_string(offset) +
            buttons(entry) + "\n";
  }
  // An image of exactly cartridge_space bytes still fits and gets no such line.
  if (image_size > cartridge_space) {
    text += image_name + ": the image is larger than the console's 32 MiB (" +
            std::to_string(cartridge_space) + " bytes) of cartridge space\n";
  }
  return text;
}

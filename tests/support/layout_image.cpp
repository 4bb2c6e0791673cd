/*
 * Builds the expected bytes of an image for tests to compare with. An image is the core, the IPL
 * ROM, a directory of 32-byte entries and then the tapes, end to end in title order. A running
 * total of tape bytes gives each entry its offset, counted from the start of the directory.
 */
#include "support/layout_image.h"

std::string le32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string layout_image(const std::string& core, const std::string& ipl_rom,
                         const std::vector<layout_title>& titles) {
  // One entry more than there are titles, for the closing one. Two titles with 10 and 5 bytes of
  // tape give offsets 96 and 106, and 111 in the closing entry.
  const std::uint32_t first = 32 * static_cast<std::uint32_t>(titles.size() + 1);
  std::string image = core + ipl_rom;
  std::uint32_t tapes_before = 0;
  for (const layout_title& title : titles) {
    // A name of 16 bytes or more fills the field and leaves no zero after it.
    std::string name = title.name.substr(0, 16);
    name.resize(16, '\0');
    image += name + le32(first + tapes_before);
    for (const key_bytes& key : title.keys) {
      image += static_cast<char>(key.mask);
      image += static_cast<char>(key.row_byte);
    }
    for (const std::string& tape : title.tapes) tapes_before += tape.size();
  }
  image += std::string(16, '\0') + le32(first + tapes_before) + std::string(12, '\0');
  for (const layout_title& title : titles) {
    for (const std::string& tape : title.tapes) image += tape;
  }
  return image;
}

std::string layout_directory(const std::vector<std::uint32_t>& tape_bytes) {
  const std::uint32_t first = 32 * static_cast<std::uint32_t>(tape_bytes.size() + 1);
  std::string directory;
  std::uint32_t before = 0;
  for (std::size_t k = 0; k < tape_bytes.size(); ++k) {
    std::string name = "Title " + std::to_string(k + 1);
    name.resize(16, '\0');
    directory += name + le32(first + before);
    // The length is given because the literal begins with a zero byte, at which the string would
    // otherwise end.
    for (int slot = 0; slot < 6; ++slot) directory += std::string("\x00\xF0", 2);
    before += tape_bytes[k];
  }
  return directory + std::string(16, '\0') + le32(first + before) + std::string(12, '\0');
}

#include "support/layout_image.h"

std::string le32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string layout_image(const std::string& core, const std::string& rom,
                         const std::vector<layout_title>& titles) {
  const std::uint32_t first = 32 * static_cast<std::uint32_t>(titles.size() + 1);
  std::string image = core + rom;
  std::uint32_t tapes_before = 0;
  for (const layout_title& title : titles) {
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

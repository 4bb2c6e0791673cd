// The bytes an image must hold, built here straight from the layout table,
// independently of the writer: the test's own picture of the right answer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct key_bytes {
  std::uint8_t mask = 0x00;
  std::uint8_t row_byte = 0xF0;
};

struct layout_title {
  std::string name;  // as written on its TITLE line
  std::vector<std::string> tapes;
  std::array<key_bytes, 6> keys{};
};

std::string layout_image(const std::string& core, const std::string& ipl_rom,
                         const std::vector<layout_title>& titles);

// A directory alone, from the same table: titles named "Title 1" and on, with
// these many bytes of tape data each and no button assigned. For images whose
// tape data is too large to hold, written sparse around it.
std::string layout_directory(const std::vector<std::uint32_t>& tape_bytes);

std::string le32(std::uint32_t value);

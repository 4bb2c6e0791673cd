// The disk seam over the standard library's files: buffered streams for
// reading and writing, std::filesystem for measuring and renaming.
#pragma once

#include "common/disk.h"

class std_disk : public disk {
 public:
  std::unique_ptr<line_source> open_lines(const char* path) override;
  std::uint64_t file_size(const char* path) override;
  read_status read_file(const char* path, char* buffer, std::uint64_t size) override;
  std::unique_ptr<output_file> create_output(const char* path) override;
};

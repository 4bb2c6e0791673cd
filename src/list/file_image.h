// An image on disk for the lister: a regular file, opened once and read at
// any offset through one stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "list/image_source.h"

class file_image : public image_source {
 public:
  // A regular file only: a FIFO or a device has no size to scan back from.
  bool open(const char* path);
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, void* bytes, std::size_t count) override;

 private:
  std::ifstream file_;
  std::uint64_t size_ = 0;
};

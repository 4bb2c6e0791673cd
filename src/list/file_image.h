// An image on disk for the lister: a regular file, opened once without
// waiting and read at any offset through the platform's file layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/native_file.h"
#include "list/image_source.h"

class file_image : public image_source {
 public:
  // A regular file only, judged on the open file: a FIFO or a device has no
  // size to scan back from, and opening one never waits.
  bool open(const char* path);
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, void* bytes, std::size_t count) override;
  bool read_back(std::uint64_t offset, void* bytes, std::size_t count) override;

 private:
  native_file file_;
  std::uint64_t size_ = 0;
  std::uint64_t read_from_ = 0;  // the lowest byte read ahead of a search
};

// Where the lister reads an image from: random access to its bytes, read a
// little at a time, so that an image of any size is safe to scan.
#pragma once

#include <cstddef>
#include <cstdint>

class image_source {
 public:
  virtual ~image_source() = default;
  virtual std::uint64_t size() const = 0;
  // Reads `count` bytes at `offset`, all within the image; false on a read error.
  virtual bool read(std::uint64_t offset, void* bytes, std::size_t count) = 0;
  // Reads as read does, for a search that goes from the image's end back:
  // an image on disk has the system read the bytes below ahead of it.
  virtual bool read_back(std::uint64_t offset, void* bytes, std::size_t count) {
    return read(offset, bytes, count);
  }
};

// Copies one input file whole onto the end of the image, through a buffer
// that starts on a page, is kept from one file to the next and grows only
// for a larger file.
#pragma once

#include <cstdint>

#include "common/disk.h"
#include "common/failure.h"

// What one input is read whole into on its way to the image.
class whole_file_buffer {
 public:
  whole_file_buffer() = default;
  ~whole_file_buffer();
  whole_file_buffer(const whole_file_buffer&) = delete;
  whole_file_buffer& operator=(const whole_file_buffer&) = delete;

  // Room for `size` bytes, left uninitialised; null when it cannot be had.
  char* reserve(std::uint64_t size);

 private:
  char* bytes_ = nullptr;
  std::uint64_t capacity_ = 0;
};

// Appends the file at `path`, which measured `size` bytes when its line was
// read, to `output`: by the disk's own append_whole where it has one,
// otherwise by its copy_whole through `buffer`. A refusal of the file is
// `about` it.
failure append_file(output_file& output, whole_file_buffer& buffer, disk& files, const char* path,
                    std::uint64_t size, failure_subject about);

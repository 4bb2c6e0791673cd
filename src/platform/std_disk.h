// The disk seam over the system's files: the configuration through a buffered
// stream, inputs and images read through the platform's file calls, the
// image as a temporary file and the unpacker's folder as a temporary folder,
// each taking its name when complete.
#pragma once

#include "common/disk.h"
#include "platform/native_file.h"
#include "platform/temp_file.h"

class std_disk : public disk {
 public:
  static constexpr std::size_t output_buffer_size = std::size_t{64} * 1024;

  taken_object<line_source> open_lines(const char* path) override;
  std::uint64_t file_size(const char* path) override;
  read_status read_file(const char* path, char* buffer, std::uint64_t size) override;
  // A large file is written from a view of it (file_view), not read into the
  // buffer, where the system can map it.
  append_status copy_whole(output_file& output, const char* path, std::uint64_t size,
                           char* buffer) override;
  taken_object<output_file> create_output(const char* path) override;
  taken_object<image_source> open_image(const char* path, no_image& why) override;
  taken_object<output_folder> create_folder(const char* path) override;
  bool is_taken(const char* path) override;
  path_kind look_at(const char* path) override;
  bool file_names(const char* folder, std::vector<std::string>& names) override;

 private:
  // Opens the input at `path` and notes it: changed when it is no longer a
  // regular file of `size` bytes.
  read_status open_measured(native_file& file, const char* path, std::uint64_t size);

  // Every file opened to be read, which an image reached through a link
  // must not replace.
  kept_files inputs_;
  // Where the image's small writes gather: part of the disk, so that the
  // image costs no allocation of that size.
  alignas(64) char output_buffer_[output_buffer_size];
};

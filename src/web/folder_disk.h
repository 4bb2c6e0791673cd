// The disk seam over the files the page was given: a folder's files by their
// paths inside it, read through the host a slice at a time, and the image
// handed to the host as it is written.
#pragma once

#include <string>

#include "common/disk.h"

// The key of what `path` names inside the host's folder, resolved as
// resolve_in_folder does.
bool folder_key(const char* path, std::string& key);

class folder_disk : public disk {
 public:
  taken_object<line_source> open_lines(const char* path) override;
  std::uint64_t file_size(const char* path) override;
  read_status read_file(const char* path, char* buffer, std::uint64_t size) override;
  taken_object<output_file> create_output(const char* path) override;
  // The file joins the image as itself: the page's image is made of the
  // picked files, and their bytes are read only when it is saved.
  append_status append_whole(output_file& output, const char* path, std::uint64_t size) override;
  // A file of the folder as an image, read through the host.
  taken_object<image_source> open_image(const char* path, no_image& why) override;
  // The page makes no folder: it hands an unpacked image's files to the form.
  taken_object<output_folder> create_folder(const char*) override { return nullptr; }
  bool is_taken(const char* path) override;
  path_kind look_at(const char* path) override;
  bool file_names(const char* folder, std::vector<std::string>& names) override;
};

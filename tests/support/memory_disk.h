// A disk held in memory, for tests and fuzzers: files are strings in a map,
// the image is kept only when committed, a new folder's files are entries
// under its temporary name until it is committed, and faults can be switched
// on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "common/disk.h"

// Configuration text read as the real stream reads it: at most 255 bytes a
// read, stopping after a line feed.
class memory_lines : public line_source {
 public:
  explicit memory_lines(std::string text, bool fails = false)
      : text_(std::move(text)), fails_(fails) {}
  line_read read_line(char (&line)[line_capacity]) override;

 private:
  std::string text_;
  std::size_t at_ = 0;
  bool fails_;
};

class memory_disk : public disk {
 public:
  std::map<std::string, std::string> files;
  // Sizes reported for files that have no bytes here, such as huge sparse ones.
  std::map<std::string, std::uint64_t> declared_sizes;
  // Paths that open but cannot be read.
  std::set<std::string> unreadable;
  // Called before each input is read for the copy, to change the disk under the writer.
  std::function<void(const std::string& path)> before_read;
  bool refuse_create = false;
  // Whether whole files join the image as the page's do (append_whole),
  // rather than being copied through the writer's buffer.
  bool joins_whole = false;
  std::size_t write_limit = SIZE_MAX;  // writes fail once the image would pass this size

  std::string image;  // the committed image
  bool committed = false;
  std::size_t outputs_open = 0;  // images created and not yet finished or discarded
  std::size_t file_size_calls = 0;

  // The folders there, by path; a folder's files are the entries of `files`
  // under its path and a '/'.
  std::set<std::string> folders;
  // Every step taken on a new folder counts, from 1: making it, each file
  // begun, each write, each file finished, and the commit. The step
  // numbered `failing_folder_step` fails; 0 fails none.
  int folder_steps = 0;
  int failing_folder_step = 0;
  // Called as a new folder is committed, before the name is looked at, to
  // change the disk under the writer.
  std::function<void()> before_folder_commit;

  taken_object<line_source> open_lines(const char* path) override;
  std::uint64_t file_size(const char* path) override;
  read_status read_file(const char* path, char* buffer, std::uint64_t size) override;
  taken_object<output_file> create_output(const char* path) override;
  append_status append_whole(output_file& output, const char* path, std::uint64_t size) override;
  taken_object<image_source> open_image(const char* path, no_image& why) override;
  // The same, for a test that need not know why.
  taken_object<image_source> open_image(const char* path) {
    no_image why;
    return open_image(path, why);
  }
  taken_object<output_folder> create_folder(const char* path) override;
  bool is_taken(const char* path) override;
  // A folder is one of `folders`, or the path before a '/' of a file's.
  path_kind look_at(const char* path) override;
  bool file_names(const char* folder, std::vector<std::string>& names) override;

  // Whether the next folder step fails; counts it.
  bool folder_step_fails() { return ++folder_steps == failing_folder_step; }

 private:
  // The bytes of the file at `path` when it is there, readable and of
  // `size` bytes, after before_read; null otherwise. `status` says which.
  const std::string* whole_file(const char* path, std::uint64_t size, read_status& status);
};

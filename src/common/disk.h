// The narrow seam where the tool meets the file system: reading the
// configuration, measuring and reading inputs, and writing the image.
// std_disk is the real one; tests and fuzzers stand in for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One read of the configuration holds at most this many bytes and a NUL.
inline constexpr std::size_t line_capacity = 256;

enum class line_read { line, end, error };

// Configuration text, taken one read at a time.
class line_source {
 public:
  virtual ~line_source() = default;
  // Reads at most line_capacity - 1 bytes, stopping after a line feed, and
  // ends them with a NUL. A NUL inside the bytes read ends the line early.
  virtual line_read read_line(char (&line)[line_capacity]) = 0;
};

// The image under construction. It replaces the file of its name only on
// commit; destroyed without a commit, it leaves nothing behind.
class output_file {
 public:
  virtual ~output_file() = default;
  virtual bool write(const void* bytes, std::size_t size) = 0;
  // Finishes the image and puts it in place; false when that fails, and then
  // nothing is left behind and any earlier image stays as it was.
  virtual bool commit() = 0;
};

enum class read_status { ok, cannot_read, changed };

class disk {
 public:
  virtual ~disk() = default;
  // The configuration; null when it cannot be opened.
  virtual std::unique_ptr<line_source> open_lines(const char* path) = 0;
  // The size in bytes of a regular file that can be opened for reading, and 0
  // for anything else: missing, unopenable, empty, or not a regular file.
  virtual std::uint64_t file_size(const char* path) = 0;
  // Reads the whole file into buffer, which holds `size` bytes: changed when
  // what is at `path` is no longer a regular file of exactly that size.
  virtual read_status read_file(const char* path, char* buffer, std::uint64_t size) = 0;
  // A new image that will take the name `path` when committed; null when it
  // cannot be created.
  virtual std::unique_ptr<output_file> create_output(const char* path) = 0;
};

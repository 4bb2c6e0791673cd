// The narrow seam where the tools meet the file system: reading the
// configuration, measuring and reading inputs, and writing the image for the
// packer; opening an image to read for the lister and the unpacker; and the
// unpacker's new folder. std_disk is the real one, the page has its own
// (src/web/folder_disk.h), and tests and fuzzers stand in for it. What it
// makes comes from malloc (memory.h): a run whose memory has run out gets
// null, never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory.h"

// Whether `c` parts a path as this system parts it: '/', and on Windows '\\' too.
inline bool is_path_separator(char c) {
#if defined(_WIN32)
  if (c == '\\') return true;
#endif
  return c == '/';
}

// How long the folder part of a path is, as written: up to and with its last
// separator, and on Windows "C:" of "C:x.cfg" too, where a drive's letter
// and colon begin a path. 0 for a name in the current folder.
inline std::size_t folder_length(std::string_view path) {
  std::size_t length = path.size();
  while (length > 0 && !is_path_separator(path[length - 1])) --length;
#if defined(_WIN32)
  if (length == 0 && path.size() > 2 && path[1] == ':') length = 2;
#endif
  return length;
}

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

// An image to read: random access to its bytes, read a little at a time, so
// that an image of any size is safe to scan.
class image_source {
 public:
  virtual ~image_source() = default;
  virtual std::uint64_t size() const = 0;
  // Reads `count` bytes at `offset`, all within the image; false on a read error.
  virtual bool read(std::uint64_t offset, void* bytes, std::size_t count) = 0;
  // The run of bytes that the image stores, from `offset` on: the first
  // byte at or after `offset` that it stores, and the end of the run there.
  // Only the holes of a sparse image lie between, and read as zeros; an
  // image that cannot tell stores every byte.
  virtual void stored_run(std::uint64_t offset, std::uint64_t& begin, std::uint64_t& end) {
    begin = offset;
    end = size();
  }
};

// A new folder under construction, filled one file at a time. It takes its
// name only on commit, and never in place of anything there; destroyed
// without a commit, it leaves nothing behind.
class output_folder {
 public:
  virtual ~output_folder() = default;
  // Finishes the file being written, if any, and begins the new file `name`
  // in the folder, which the writes that follow fill.
  virtual bool create_file(const char* name) = 0;
  virtual bool write(const void* bytes, std::size_t size) = 0;
  // The size that the file being written will reach, so that the system may
  // set its room aside at once: only a hint.
  virtual void expect_size(std::uint64_t size) { (void)size; }
  // Finishes the file being written; false when that reports an error.
  virtual bool close_file() = 0;
  // Finishes the last file and gives the folder its name; false when that
  // fails, a name taken in the meantime included, and then nothing is left
  // behind and what is at the name stays as it was.
  virtual bool commit() = 0;
};

enum class read_status { ok, cannot_read, changed };

// Why open_image opened no image: nothing is there or it cannot be opened,
// or what is there is not a regular file (a folder, a FIFO, a device).
enum class no_image { cannot_open, not_a_file };

// What is at a path, for a note on why it was refused; unknown where the
// disk cannot tell. A file is a regular file that is not empty.
enum class path_kind { unknown, nothing, file, empty_file, folder, other };

// How a whole file was put on the end of an image by append_whole: or that
// this disk cannot, and the caller copies it (by_copy).
enum class append_status { ok, cannot_read, changed, cannot_write, by_copy };

// What a read of a whole file makes of its append.
constexpr append_status as_append(read_status status) {
  switch (status) {
    case read_status::ok:
      break;
    case read_status::cannot_read:
      return append_status::cannot_read;
    case read_status::changed:
      return append_status::changed;
  }
  return append_status::ok;
}

class disk {
 public:
  virtual ~disk() = default;
  // The configuration; null when it cannot be opened.
  virtual taken_object<line_source> open_lines(const char* path) = 0;
  // The size in bytes of a regular file that can be opened for reading, and 0
  // for anything else: missing, unopenable, empty, or not a regular file.
  virtual std::uint64_t file_size(const char* path) = 0;
  // Reads the whole file into buffer, which holds `size` bytes: changed when
  // what is at `path` is no longer a regular file of exactly that size.
  virtual read_status read_file(const char* path, char* buffer, std::uint64_t size) = 0;
  // A new image that will take the name `path` when committed; null when it
  // cannot be created.
  virtual taken_object<output_file> create_output(const char* path) = 0;
  // Puts the whole file at `path`, of `size` bytes as read_file takes it, on
  // the end of `output` (made by this disk) without its bytes passing
  // through the caller: where the image can be made of the files
  // themselves, nothing need be copied. by_copy where it cannot.
  virtual append_status append_whole(output_file& output, const char* path, std::uint64_t size) {
    (void)output;
    (void)path;
    (void)size;
    return append_status::by_copy;
  }
  // Copies the whole file at `path`, of `size` bytes as read_file takes it,
  // onto the end of `output` (made by this disk) through `buffer`, which
  // holds `size` bytes: read whole into it, then written in one piece. A
  // disk may instead write the file in one piece from where the system
  // holds it, and leave the buffer as it is. Never by_copy.
  virtual append_status copy_whole(output_file& output, const char* path, std::uint64_t size,
                                   char* buffer) {
    if (const append_status read = as_append(read_file(path, buffer, size));
        read != append_status::ok) {
      return read;
    }
    return output.write(buffer, static_cast<std::size_t>(size)) ? append_status::ok
                                                                : append_status::cannot_write;
  }

  // A regular file opened to be read as an image, judged on the open file
  // (opening never waits, even for a FIFO or a device); null for anything
  // else, or when it cannot be opened, and `why` says which.
  virtual taken_object<image_source> open_image(const char* path, no_image& why) = 0;
  // A new folder that will take the name `path`, which has no separator at
  // its end, when committed; null when it cannot be made.
  virtual taken_object<output_folder> create_folder(const char* path) = 0;
  // Whether anything is at `path`, a link that leads nowhere included; what
  // cannot be looked at (a folder on the way that may not be searched) is
  // left to a creation to refuse.
  virtual bool is_taken(const char* path) = 0;

  // For the notes on a refusal alone, asked only after the run and only for
  // a person, never on the way of a run: what is at `path`, links followed;
  // and the names of the regular files in the folder `folder` as written
  // (the current one when empty), in order, false where it cannot be listed.
  virtual path_kind look_at(const char* path) {
    (void)path;
    return path_kind::unknown;
  }
  virtual bool file_names(const char* folder, std::vector<std::string>& names) {
    (void)folder;
    (void)names;
    return false;
  }
};

// The few file operations that the standard library cannot do safely, each
// platform's own: paths as the system takes them, an input opened without
// waiting and checked on the open file, a new file that must not exist, and
// which file an open one is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

// The path that the text of a configuration line or an argument names. On
// Windows its bytes are read as path_reading (name_reading.h) says: UTF-8, or
// the system's code page; elsewhere its bytes are the name.
std::filesystem::path native_path(const char* text);

// Which file something is, whatever name it was reached by: its device and
// inode, or on Windows its volume and file ID.
struct file_identity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;

  bool operator==(const file_identity&) const = default;
};

// One open file: an input to read or a new file to write. Closed when it
// goes out of scope, if not before.
class native_file {
 public:
  native_file() = default;
  ~native_file();
  native_file(const native_file&) = delete;
  native_file& operator=(const native_file&) = delete;

  // Opens an existing file for reading. Never waits, even when the name has
  // become a FIFO or a device since it was measured.
  bool open_input(const char* path);
  // Creates a file for writing that must not exist yet: a name that is
  // taken, a link included, is refused and left as it is.
  bool create_new(const char* path);

  // Whether what is open is a regular file, and its size now.
  bool regular_size(std::uint64_t& size) const;
  // Reads up to `count` bytes from byte `offset` of a regular file, as read
  // does but at any position: how many, 0 at or past the end, -1 on an error.
  // Where read goes on afterwards is not defined.
  std::int64_t read_at(std::uint64_t offset, void* bytes, std::size_t count);
  // The run of data that a sparse file stores at or after `offset`: where
  // it begins, or the end of the file when none follows, and where the hole
  // after it begins. False where the system cannot say.
  bool data_run(std::uint64_t offset, std::uint64_t& begin, std::uint64_t& end) const;
  // Tells the system that the file will be read front to back, so that it
  // reads further ahead: a hint, which may do nothing.
  void expect_reading_through();
  // Reads up to `count` bytes, of any size: how many, 0 at the end, -1 on
  // an error.
  std::int64_t read(void* bytes, std::size_t count);
  bool write_all(const void* bytes, std::size_t count);
  // Sets room aside for a new file that will reach `size` bytes, where the
  // system can, without changing its size: a hint, which may do nothing.
  void preallocate(std::uint64_t size);
  // False when closing reports an error, such as a write that failed late.
  bool close();
  // Which file is open, whatever name it was opened by.
  bool identity(file_identity& file) const;
  // The system's handle of what is open, or -1, for the list of temporary paths.
  std::intptr_t handle() const { return handle_; }

 private:
  std::intptr_t handle_ = -1;  // a descriptor, or a stream where there are none
};

// Whether the write that failed last failed for its bytes, which could not
// be read (a mapped file cut short, or a read error beneath the mapping),
// and not for the file written. Asked straight after it, before any other
// call of the system.
bool write_failed_for_its_source();

// The first `size` bytes of an open regular file, mapped read-only for the
// system to write from, where that is the cheap way to copy it: nothing
// need be read into memory of the process's own. Never to be read by the
// process itself: a file cut short beneath it would end the process (SIGBUS
// on POSIX), while a write from it only fails. Unmapped when it goes out of
// scope.
class file_view {
 public:
  file_view() = default;
  ~file_view();
  file_view(const file_view&) = delete;
  file_view& operator=(const file_view&) = delete;

  // False where the file or the system cannot be mapped so, and then the
  // caller reads it.
  bool map(const native_file& file, std::uint64_t size);
  const void* bytes() const { return bytes_; }

 private:
  void* bytes_ = nullptr;
  std::uint64_t size_ = 0;
};

// Sets up a tool's standard streams, before anything is written: the same
// bytes on every system (binary mode on Windows, so no CR before a line
// feed), and a write past a file size limit that fails, to be reported as a
// full disk is, instead of ending the process by SIGXFSZ.
void prepare_standard_streams();

// Whether the tool is alone on a console whose window closes with it, as
// when started from Explorer: standard input and output are that console and
// no other program shares it. Never on systems without such windows.
bool alone_on_console();

enum class console_write { not_a_console, written, failed };
// Writes text to a stream that is a console through the system's wide call,
// each line read as each_console_line (name_reading.h) says, and the
// console's own code page left as it is. not_a_console, and nothing written,
// for a file or a pipe, and on systems whose consoles take bytes.
console_write write_to_console(std::FILE* stream, std::string_view text);

// Whether the file at `path` may be opened for reading, asked as cheaply as
// the system allows: a measure of hundreds of small files asks it of each.
bool may_open_for_reading(const char* path);

// A buffered stream for reading text in binary mode, as for the
// configuration, which may be a pipe to wait on; null when it cannot open.
std::FILE* open_read_stream(const char* path);
// Which file a stream from open_read_stream reads.
bool stream_identity(std::FILE* stream, file_identity& file);

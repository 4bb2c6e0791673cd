// The platform file calls on POSIX systems: descriptors opened close-on-exec,
// inputs opened non-blocking so that a FIFO or device never holds the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/native_file.h"

namespace {

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

int descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// Each read or write asks for at most this much: some systems refuse a count
// past 2 GiB.
constexpr std::size_t largest_transfer = std::size_t{1} << 30;

std::size_t transfer_size(std::size_t count) {
  return count < largest_transfer ? count : largest_transfer;
}

}  // namespace

std::filesystem::path native_path(const char* text) { return text; }

void prepare_standard_streams() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool alone_on_console() { return false; }

// A terminal here shows the bytes it is given.
console_write write_to_console(std::FILE*, std::string_view) {
  return console_write::not_a_console;
}

native_file::~native_file() { close(); }

bool native_file::open_input(const char* path) {
  close();
  // O_NONBLOCK: an open of a FIFO with no writer, or of some devices, would
  // otherwise wait for ever. It changes nothing for a regular file.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  handle_ = fd;
  return fd >= 0;
}

bool native_file::create_new(const char* path) {
  close();
  // O_EXCL with O_CREAT also refuses a symbolic link at the name, dangling
  // or not; the file gets the usual new-file permissions.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  handle_ = fd;
  return fd >= 0;
}

bool native_file::regular_size(std::uint64_t& size) const {
  struct stat status {};
  if (handle_ < 0 || fstat(descriptor(handle_), &status) != 0 || !S_ISREG(status.st_mode)) {
    return false;
  }
  size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

std::int64_t native_file::read_at(std::uint64_t offset, void* bytes, std::size_t count) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return -1;
  for (;;) {
    const ssize_t n =
        ::pread(descriptor(handle_), bytes, transfer_size(count), static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::int64_t native_file::read_held_at(std::uint64_t offset, void* bytes, std::size_t count) {
#if defined(RWF_NOWAIT)
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return -1;
  iovec piece{bytes, transfer_size(count)};
  for (;;) {
    const ssize_t n =
        ::preadv2(descriptor(handle_), &piece, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    if (n >= 0) return n;
    if (errno == EAGAIN) return 0;  // the first byte is not in memory
    if (errno != EINTR) return -1;  // no such read on this system or file
  }
#else
  (void)offset, (void)bytes, (void)count;
  return -1;
#endif
}

std::int64_t native_file::read(void* bytes, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(descriptor(handle_), bytes, transfer_size(count));
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool native_file::write_all(const void* bytes, std::size_t count) {
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n = ::write(descriptor(handle_), at, transfer_size(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool native_file::close() {
  if (handle_ < 0) return true;
  const int fd = descriptor(handle_);
  handle_ = -1;
  // Linux closes the descriptor even when close reports EINTR: never retry.
  return ::close(fd) == 0;
}

bool native_file::identity(file_identity& file) const {
  struct stat status {};
  if (handle_ < 0 || fstat(descriptor(handle_), &status) != 0) return false;
  file = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return true;
}

// The permission check of an open, by the process's effective IDs, without
// the cost of a descriptor.
bool may_open_for_reading(const char* path) {
  return faccessat(AT_FDCWD, path, R_OK, AT_EACCESS) == 0;
}

std::FILE* open_read_stream(const char* path) { return std::fopen(path, "rb"); }

bool stream_identity(std::FILE* stream, file_identity& file) {
  struct stat status {};
  if (fstat(fileno(stream), &status) != 0) return false;
  file = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return true;
}

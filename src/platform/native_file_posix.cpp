// The platform file calls on POSIX systems: descriptors opened close-on-exec,
// inputs opened non-blocking so that a FIFO or device never holds the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

bool native_file::data_run(std::uint64_t offset, std::uint64_t& begin, std::uint64_t& end) const {
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  const int fd = descriptor(handle_);
  const off_t data = lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
  if (data < 0) {
    if (errno != ENXIO) return false;
    // Nothing but a hole up to the end.
    struct stat status {};
    if (fstat(fd, &status) != 0) return false;
    begin = end = std::max(offset, static_cast<std::uint64_t>(status.st_size));
    return true;
  }
  const off_t hole = lseek(fd, data, SEEK_HOLE);
  if (hole < data) return false;
  begin = static_cast<std::uint64_t>(data);
  end = static_cast<std::uint64_t>(hole);
  return true;
#else
  (void)offset, (void)begin, (void)end;
  return false;
#endif
}

void native_file::expect_reading_through() {
#if defined(POSIX_FADV_SEQUENTIAL)
  // A cold search of 1 GiB took 0.87 of its time without this (Linux 7.3).
  (void)posix_fadvise(descriptor(handle_), 0, 0, POSIX_FADV_SEQUENTIAL);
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

void native_file::preallocate(std::uint64_t size) {
#if defined(__linux__)
  // Writes into room set aside took three quarters of the time of writes that
  // each found room as they went (ext4, Linux 7.3). Never posix_fallocate,
  // which writes zeros where the file system cannot.
  if (size > 0 && size <= static_cast<std::uint64_t>(INT64_MAX)) {
    (void)fallocate(descriptor(handle_), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
  }
#else
  (void)size;
#endif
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

bool write_failed_for_its_source() { return errno == EFAULT; }

file_view::~file_view() {
  if (bytes_ != nullptr) munmap(bytes_, static_cast<std::size_t>(size_));
}

bool file_view::map(const native_file& file, std::uint64_t size) {
#if defined(__linux__) && defined(MAP_POPULATE)
  // Measured on Linux: a file's cached pages, mapped and all brought in at
  // once, are written from at the pace of a loop of small reads and writes,
  // where reading 1 GiB into fresh memory took 2.7 times as long, for the
  // zeroed page behind every 4 KiB of it. Elsewhere the file is read.
  if (bytes_ != nullptr || size == 0 || size > SIZE_MAX) return false;
  void* at = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                  descriptor(file.handle()), 0);
  if (at == MAP_FAILED) return false;
  bytes_ = at;
  size_ = size;
  return true;
#else
  (void)file, (void)size;
  return false;
#endif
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

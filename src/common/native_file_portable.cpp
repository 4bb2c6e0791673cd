// The platform file calls where there is no platform layer of our own: the
// standard library's streams. They cannot open without waiting nor tell what
// kind of file is open, so an input that turns into a FIFO after it was
// measured can hold the run here, and its size is taken by seeking.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "common/native_file.h"

namespace {

std::FILE* stream(std::intptr_t handle) {
  return reinterpret_cast<std::FILE*>(handle);  // NOLINT(performance-no-int-to-ptr)
}

std::intptr_t handle_of(std::FILE* file) {
  return file != nullptr ? reinterpret_cast<std::intptr_t>(file) : -1;
}

}  // namespace

std::filesystem::path native_path(const char* text) { return text; }

native_file::~native_file() { close(); }

bool native_file::open_input(const char* path) {
  close();
  handle_ = handle_of(std::fopen(path, "rb"));
  if (handle_ != -1) std::setvbuf(stream(handle_), nullptr, _IONBF, 0);
  return handle_ != -1;
}

bool native_file::create_new(const char* path) {
  close();
  handle_ = handle_of(std::fopen(path, "wbx"));
  if (handle_ != -1) std::setvbuf(stream(handle_), nullptr, _IONBF, 0);
  return handle_ != -1;
}

bool native_file::regular_size(std::uint64_t& size) const {
  if (handle_ == -1) return false;
  std::FILE* file = stream(handle_);
  const long at = std::ftell(file);
  if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (end < 0 || std::fseek(file, at, SEEK_SET) != 0) return false;
  size = static_cast<std::uint64_t>(end);
  return true;
}

std::int64_t native_file::read_at(std::uint64_t offset, void* bytes, std::size_t count) {
  // fseek takes a long: a position past it cannot be reached here.
  if (offset > static_cast<std::uint64_t>(LONG_MAX)) return -1;
  if (std::fseek(stream(handle_), static_cast<long>(offset), SEEK_SET) != 0) return -1;
  return read(bytes, count);
}

std::int64_t native_file::read(void* bytes, std::size_t count) {
  std::FILE* file = stream(handle_);
  const std::size_t n = std::fread(bytes, 1, count, file);
  if (n == 0 && std::ferror(file)) return -1;
  return static_cast<std::int64_t>(n);
}

bool native_file::write_all(const void* bytes, std::size_t count) {
  return std::fwrite(bytes, 1, count, stream(handle_)) == count;
}

bool native_file::close() {
  if (handle_ == -1) return true;
  std::FILE* file = stream(handle_);
  handle_ = -1;
  return std::fclose(file) == 0;
}

bool may_open_for_reading(const char* path) {
  native_file file;
  return file.open_input(path);
}

std::FILE* open_read_stream(const char* path) { return std::fopen(path, "rb"); }

bool rename_replacing(const char* from, const char* to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return !error;
}

bool remove_file(const char* path) { return std::remove(path) == 0; }

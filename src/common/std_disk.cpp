#include "common/std_disk.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t output_buffer_size = std::size_t{64} * 1024;

class file_lines : public line_source {
 public:
  explicit file_lines(std::FILE* file) : file_(file) {}
  ~file_lines() override { std::fclose(file_); }
  file_lines(const file_lines&) = delete;
  file_lines& operator=(const file_lines&) = delete;

  line_read read_line(char (&line)[line_capacity]) override {
    if (std::fgets(line, static_cast<int>(line_capacity), file_) != nullptr) return line_read::line;
    return std::ferror(file_) ? line_read::error : line_read::end;
  }

 private:
  std::FILE* file_;
};

// The image is written under a temporary name beside its final one, so that a
// failed run never touches an existing image and never leaves half of one.
class temporary_output : public output_file {
 public:
  temporary_output(std::FILE* file, std::string temporary, std::string final_name)
      : file_(file), temporary_(std::move(temporary)), final_(std::move(final_name)) {}
  ~temporary_output() override {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_) std::remove(temporary_.c_str());
  }
  temporary_output(const temporary_output&) = delete;
  temporary_output& operator=(const temporary_output&) = delete;

  bool write(const void* bytes, std::size_t size) override {
    return std::fwrite(bytes, 1, size, file_) == size;
  }

  bool commit() override {
    const bool written = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;  // flushes what is still buffered
    file_ = nullptr;
    if (!written || !closed) return false;
    std::error_code error;
    fs::rename(temporary_, final_, error);  // replaces an existing image in one step
    committed_ = !error;
    return committed_;
  }

 private:
  std::FILE* file_;
  std::string temporary_;
  std::string final_;
  bool committed_ = false;
};

std::uint32_t name_seed() {
  std::uint32_t seed =
      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    seed ^= device();
  } catch (...) {
    // Without an entropy source the clock alone picks the first name to try.
  }
  return seed;
}

// The file that `path` names once symbolic links are followed, so that an
// image reached through a link is replaced where it lives and the link
// stays; a link that points nowhere yet names the file to create.
std::string link_target(const char* path) {
  fs::path target = path;
  for (int depth = 0; depth < 40; ++depth) {  // a loop of links ends somewhere
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(target, error)) || error) break;
    const fs::path next = fs::read_symlink(target, error);
    if (error) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target.string();
}

}  // namespace

std::unique_ptr<line_source> std_disk::open_lines(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  return std::make_unique<file_lines>(file);
}

std::uint64_t std_disk::file_size(const char* path) {
  // One stat: the size of a regular file, and an error for anything else (a
  // directory, a FIFO, a device), which is thus never opened: opening a FIFO
  // or a device could wait for ever, never end, or have effects of its own.
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size == 0) return 0;
  // Whether it can be opened for reading is known only by opening it.
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 0;
  std::fclose(file);
  return size;
}

read_status std_disk::read_file(const char* path, char* buffer, std::uint64_t size) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return read_status::cannot_read;
  // Unbuffered: the bytes go straight into the caller's buffer, not through a
  // second one of the stream's own.
  std::setvbuf(file, nullptr, _IONBF, 0);
  read_status status = read_status::ok;
  if (std::fread(buffer, 1, size, file) != size) {
    status = std::ferror(file) ? read_status::cannot_read : read_status::changed;
  } else if (std::fgetc(file) != EOF) {
    status = read_status::changed;
  } else if (std::ferror(file)) {
    status = read_status::cannot_read;
  }
  std::fclose(file);
  return status;
}

std::unique_ptr<output_file> std_disk::create_output(const char* path) {
  static constexpr char digits[] = "0123456789abcdef";
  const std::string target = link_target(path);
  std::uint32_t state = name_seed();
  for (int attempt = 0; attempt < 100; ++attempt) {
    state = state * 1664525u + 1013904223u;
    std::string temporary = target + '.';
    for (int shift = 28; shift >= 0; shift -= 4) temporary += digits[(state >> shift) & 0xF];
    temporary += ".tmp";
    // "x" refuses a name that exists, so nothing of anyone else's is overwritten
    // or followed through a link; the file gets the usual new-file permissions.
    if (std::FILE* file = std::fopen(temporary.c_str(), "wbx")) {
      // Room for many small tapes per write; a large block bypasses it.
      std::setvbuf(file, nullptr, _IOFBF, output_buffer_size);
      return std::make_unique<temporary_output>(file, std::move(temporary), target);
    }
  }
  return nullptr;
}

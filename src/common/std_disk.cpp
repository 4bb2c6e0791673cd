#include "common/std_disk.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "common/interrupt_cleanup.h"
#include "common/native_file.h"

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

// A configuration that is there but cannot be read as a file, such as a
// directory on a system that will not open one at all.
class unreadable_lines : public line_source {
 public:
  line_read read_line(char (&)[line_capacity]) override { return line_read::error; }
};

// The image is written under a temporary name beside its final one, so that a
// failed run never touches an existing image and never leaves half of one.
// Small writes are gathered in a buffer of its own; a large block goes out
// straight from the caller's memory.
class temporary_output : public output_file {
 public:
  temporary_output(std::string temporary, std::string final_name)
      : temporary_(std::move(temporary)), final_(std::move(final_name)) {}
  ~temporary_output() override {
    if (!created_ || committed_) return;
    hold_interrupts();
    file_.close();
    remove_file(temporary_.c_str());
    remove_on_interrupt(nullptr);
    release_interrupts();
  }
  temporary_output(const temporary_output&) = delete;
  temporary_output& operator=(const temporary_output&) = delete;

  bool write(const void* bytes, std::size_t size) override {
    if (failed_) return false;
    if (used_ + size <= output_buffer_size) {
      std::memcpy(buffer_ + used_, bytes, size);
      used_ += size;
      return true;
    }
    failed_ = !flush() || !file_.write_all(bytes, size);
    return !failed_;
  }

  bool commit() override {
    if (failed_ || !flush() || !file_.close()) return false;  // close reports late write errors
    hold_interrupts();
    committed_ = rename_replacing(temporary_.c_str(), final_.c_str());
    if (committed_) remove_on_interrupt(nullptr);
    release_interrupts();
    return committed_;
  }

  // Creates the temporary file, which must not exist yet: a name that is
  // taken is never overwritten nor followed through a link. Interrupts wait
  // until the new file is armed for removal.
  bool create() {
    hold_interrupts();
    created_ = file_.create_new(temporary_.c_str());
    if (created_) remove_on_interrupt(temporary_.c_str());
    release_interrupts();
    return created_;
  }

 private:
  bool flush() {
    const bool written = used_ == 0 || file_.write_all(buffer_, used_);
    used_ = 0;
    return written;
  }

  native_file file_;
  std::string temporary_;
  std::string final_;
  alignas(64) char buffer_[output_buffer_size];
  std::size_t used_ = 0;
  bool created_ = false;
  bool failed_ = false;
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
  fs::path target = native_path(path);
  for (int depth = 0; depth < 40; ++depth) {  // a loop of links ends somewhere
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(target, error)) || error) break;
    const fs::path next = fs::read_symlink(target, error);
    if (error) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  if (target == native_path(path)) return path;
  const std::u8string text = target.u8string();  // the text native_path takes back
  return {text.begin(), text.end()};
}

}  // namespace

std::unique_ptr<line_source> std_disk::open_lines(const char* path) {
  if (std::FILE* file = open_read_stream(path)) return std::make_unique<file_lines>(file);
  std::error_code error;
  if (fs::is_directory(native_path(path), error)) return std::make_unique<unreadable_lines>();
  return nullptr;
}

std::uint64_t std_disk::file_size(const char* path) {
  // By name, which opens nothing: anything but a regular file (a directory,
  // a FIFO, a device) is refused without being opened, since opening some
  // devices has effects of their own.
  std::error_code error;
  const std::uintmax_t size = fs::file_size(native_path(path), error);
  if (error || size == 0) return 0;
  // What the name holds is checked again on the open file when it is copied.
  return may_open_for_reading(path) ? size : 0;
}

read_status std_disk::read_file(const char* path, char* buffer, std::uint64_t size) {
  native_file file;
  if (!file.open_input(path)) return read_status::cannot_read;
  // What was opened must still be the file that was measured: a FIFO or a
  // device put at its name since then is never read.
  std::uint64_t now = 0;
  if (!file.regular_size(now) || now != size) return read_status::changed;
  // Exactly the measured bytes, no more: a request past the end of the file
  // costs the kernel a page cache search of its own for every file. A file
  // that reads short, such as one of the kernel's attribute files, which
  // report a page as their size, has changed.
  std::uint64_t done = 0;
  while (done < size) {
    const std::int64_t n = file.read(buffer + done, static_cast<std::size_t>(size - done));
    if (n < 0) return read_status::cannot_read;
    if (n == 0) return read_status::changed;
    done += static_cast<std::uint64_t>(n);
  }
  return read_status::ok;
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
    auto output = std::make_unique<temporary_output>(std::move(temporary), target);
    if (output->create()) return output;
  }
  return nullptr;
}

#include "platform/std_disk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/native_file.h"
#include "platform/temp_folder.h"

namespace fs = std::filesystem;

namespace {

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

// The image, written as a temporary file beside its name. Small writes are
// gathered in the disk's buffer; a large block goes out straight from the
// caller's memory. The disk that made it outlives it.
class image_output : public output_file {
 public:
  image_output(const kept_files& inputs, char* buffer) : inputs_(inputs), buffer_(buffer) {}
  image_output(const image_output&) = delete;
  image_output& operator=(const image_output&) = delete;

  bool create(const char* path) { return file_.create(path); }

  bool write(const void* bytes, std::size_t size) override {
    if (failed_) return false;
    if (used_ + size <= std_disk::output_buffer_size) {
      std::memcpy(buffer_ + used_, bytes, size);
      used_ += size;
      return true;
    }
    failed_ = !flush() || !file_.write(bytes, size);
    return !failed_;
  }

  // A whole file written in one piece from a view of it, which is never
  // read here (file_view): cannot_read when its bytes could not be read.
  append_status write_view(const file_view& view, std::size_t size) {
    if (failed_ || !flush()) {
      failed_ = true;
      return append_status::cannot_write;
    }
    if (file_.write(view.bytes(), size)) return append_status::ok;
    failed_ = true;
    return write_failed_for_its_source() ? append_status::cannot_read : append_status::cannot_write;
  }

  bool commit() override {
    if (failed_ || !flush()) return false;
    return file_.commit(inputs_);
  }

 private:
  bool flush() {
    const bool written = used_ == 0 || file_.write(buffer_, used_);
    used_ = 0;
    return written;
  }

  temp_file file_;
  const kept_files& inputs_;
  char* buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// An image on disk: a regular file, opened once without waiting and read at
// any offset.
class file_image : public image_source {
 public:
  // A regular file only, judged on the open file: a FIFO or a device has no
  // size to search, and opening one never waits. What cannot be opened is
  // looked at by its name: a folder on Windows, a device that may not be read.
  bool open(const char* path, no_image& why) {
    why = no_image::not_a_file;
    if (!file_.open_input(path)) {
      std::error_code error;
      const fs::file_type type = fs::status(native_path(path), error).type();
      if (error || type == fs::file_type::not_found || type == fs::file_type::regular) {
        why = no_image::cannot_open;
      }
      return false;
    }
    if (file_.regular_size(size_)) {
      // The search reads it whole, front to back.
      file_.expect_reading_through();
      return true;
    }
    size_ = 0;
    return false;
  }

  std::uint64_t size() const override { return size_; }

  bool read(std::uint64_t offset, void* bytes, std::size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    auto* at = static_cast<char*>(bytes);
    while (count > 0) {
      // A read that ends early is a file that has shrunk since it was opened.
      const std::int64_t n = file_.read_at(offset, at, count);
      if (n <= 0) return false;
      at += n;
      offset += static_cast<std::uint64_t>(n);
      count -= static_cast<std::size_t>(n);
    }
    return true;
  }

  void stored_run(std::uint64_t offset, std::uint64_t& begin, std::uint64_t& end) override {
    if (!file_.data_run(offset, begin, end)) {
      begin = offset;
      end = size_;
    }
  }

 private:
  native_file file_;
  std::uint64_t size_ = 0;
};

// The unpacker's folder, made as a temporary folder beside its name.
class new_folder : public output_folder {
 public:
  bool create(const char* path) { return folder_.create(path); }
  bool create_file(const char* name) override { return folder_.create_file(name); }
  bool write(const void* bytes, std::size_t size) override { return folder_.write(bytes, size); }
  void expect_size(std::uint64_t size) override { folder_.expect_size(size); }
  bool close_file() override { return folder_.close_file(); }
  bool commit() override { return folder_.commit(); }

 private:
  temp_folder folder_;
};

}  // namespace

taken_object<line_source> std_disk::open_lines(const char* path) {
  if (std::FILE* file = open_read_stream(path)) {
    file_identity identity;
    if (stream_identity(file, identity)) inputs_.add(identity);
    taken_object<line_source> lines = take_object<file_lines>(file);
    if (lines == nullptr) std::fclose(file);
    return lines;
  }
  std::error_code error;
  if (fs::is_directory(native_path(path), error)) return take_object<unreadable_lines>();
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

read_status std_disk::open_measured(native_file& file, const char* path, std::uint64_t size) {
  if (!file.open_input(path)) return read_status::cannot_read;
  file_identity identity;
  if (file.identity(identity)) inputs_.add(identity);
  // What was opened must still be the file that was measured: a FIFO or a
  // device put at its name since then is never read.
  std::uint64_t now = 0;
  if (!file.regular_size(now) || now != size) return read_status::changed;
  return read_status::ok;
}

namespace {

// Exactly the measured bytes, no more: a request past the end of the file
// costs the kernel a page cache search of its own for every file. A file
// that reads short, such as one of the kernel's attribute files, which
// report a page as their size, has changed.
read_status read_whole(native_file& file, char* buffer, std::uint64_t size) {
  std::uint64_t done = 0;
  while (done < size) {
    const std::int64_t n = file.read(buffer + done, static_cast<std::size_t>(size - done));
    if (n < 0) return read_status::cannot_read;
    if (n == 0) return read_status::changed;
    done += static_cast<std::uint64_t>(n);
  }
  return read_status::ok;
}

// Writes the file from a view of it. Its bytes are read as the write goes,
// so a file cut short in the meantime has changed, whether the write failed
// on its lost end or read the rest of its last page as zeros.
append_status write_viewed(image_output& image, const native_file& file, const file_view& view,
                           std::uint64_t size) {
  const append_status written = image.write_view(view, static_cast<std::size_t>(size));
  std::uint64_t now = 0;
  if (!file.regular_size(now) || now != size) return append_status::changed;
  return written;
}

}  // namespace

read_status std_disk::read_file(const char* path, char* buffer, std::uint64_t size) {
  native_file file;
  const read_status opened = open_measured(file, path, size);
  return opened == read_status::ok ? read_whole(file, buffer, size) : opened;
}

append_status std_disk::copy_whole(output_file& output, const char* path, std::uint64_t size,
                                   char* buffer) {
  native_file file;
  if (const read_status opened = open_measured(file, path, size); opened != read_status::ok) {
    return as_append(opened);
  }
  auto& image = static_cast<image_output&>(output);
  // A small file is cheaper read into the buffer, which is kept from file to
  // file, and it would be copied into the image's own buffer besides.
  if (size > output_buffer_size) {
    file_view view;
    if (view.map(file, size)) return write_viewed(image, file, view, size);
  }
  if (const read_status read = read_whole(file, buffer, size); read != read_status::ok) {
    return as_append(read);
  }
  return image.write(buffer, static_cast<std::size_t>(size)) ? append_status::ok
                                                             : append_status::cannot_write;
}

taken_object<output_file> std_disk::create_output(const char* path) {
  taken_object<image_output> output = take_object<image_output>(inputs_, output_buffer_);
  if (output == nullptr || !output->create(path)) return nullptr;
  return output;
}

taken_object<image_source> std_disk::open_image(const char* path, no_image& why) {
  why = no_image::cannot_open;
  taken_object<file_image> image = take_object<file_image>();
  if (image == nullptr || !image->open(path, why)) return nullptr;
  return image;
}

taken_object<output_folder> std_disk::create_folder(const char* path) {
  taken_object<new_folder> folder = take_object<new_folder>();
  if (folder == nullptr || !folder->create(path)) return nullptr;
  return folder;
}

bool std_disk::is_taken(const char* path) {
  std::error_code error;
  const fs::file_type type = fs::symlink_status(native_path(path), error).type();
  return type != fs::file_type::not_found && type != fs::file_type::none;
}

path_kind std_disk::look_at(const char* path) {
  std::error_code error;
  const fs::path name = native_path(path);
  switch (fs::status(name, error).type()) {
    case fs::file_type::not_found:
      return path_kind::nothing;
    case fs::file_type::directory:
      return path_kind::folder;
    case fs::file_type::regular: {
      const std::uintmax_t size = fs::file_size(name, error);
      if (error) return path_kind::unknown;
      return size == 0 ? path_kind::empty_file : path_kind::file;
    }
    case fs::file_type::none:
    case fs::file_type::unknown:
      return path_kind::unknown;
    default:
      return path_kind::other;
  }
}

bool std_disk::file_names(const char* folder, std::vector<std::string>& names) {
  std::error_code error;
  fs::directory_iterator entry(native_path(*folder != '\0' ? folder : "."), error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    std::error_code type_error;
    if (!entry->is_regular_file(type_error)) continue;
#if defined(_WIN32)
    const std::u8string name = entry->path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
#else
    names.push_back(entry->path().filename().string());
#endif
  }
  std::sort(names.begin(), names.end());
  return !error;
}

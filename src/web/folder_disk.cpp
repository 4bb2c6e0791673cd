/*
 * Answers a run's file requests from the files the page was given: a path is resolved to a key,
 * and the host turns the key into an id. A negative id means no file or a folder, so it is tested
 * before a size or bytes are asked for. Configuration text is fetched in chunks and cut into
 * lines, while the image goes straight to the host's single output, which is dropped unless it is
 * committed.
 */
#include "web/folder_disk.h"

#include <algorithm>
#include <cstring>

#include "config/config_syntax.h"
#include "web/folder_path.h"
#include "web/host.h"
#include "web/host_image.h"

namespace {

constexpr std::size_t lines_chunk = std::size_t{64} * 1024;

// Configuration text read as a stream's fgets reads it: at most
// line_capacity - 1 bytes at a time, stopping after a line feed.
class host_lines : public line_source {
 public:
  explicit host_lines(int id) : id_(id), size_(id >= 0 ? host_size(id) : 0) {}

  // `length` and `ended` outlive a refill, so a line that straddles two chunks is joined in
  // `line`. A last line without a line feed still comes back as a line; the call after it reports
  // the end.
  line_read read_line(char (&line)[line_capacity]) override {
    if (id_ < 0) return line_read::error;  // a folder: opens, but has no text
    std::size_t length = 0;
    bool ended = false;
    while (!ended) {
      if (at_ == filled_ && !refill()) {
        // The part of the line gathered so far is given up, so that a cut line does not pass for a
        // whole one.
        if (failed_) return line_read::error;
        break;
      }
      at_ += take_line_bytes(buffer_ + at_, filled_ - at_, line, length, ended);
    }
    line[length] = '\0';
    return length == 0 ? line_read::end : line_read::line;
  }

 private:
  // Overwrites the buffer, so it may run only once every byte in it is taken. A file of 100,000
  // bytes comes as 65,536 and then 34,464; the next call returns false with failed_ unset, which
  // is how read_line tells the end from a failure.
  bool refill() {
    const double left = size_ - read_;
    if (left <= 0) return false;
    const std::size_t count =
        left < static_cast<double>(lines_chunk) ? static_cast<std::size_t>(left) : lines_chunk;
    if (!host_read(id_, read_, buffer_, count)) {
      failed_ = true;
      return false;
    }
    read_ += static_cast<double>(count);
    at_ = 0;
    filled_ = count;
    return true;
  }

  int id_;
  double size_;
  double read_ = 0;
  bool failed_ = false;
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  char buffer_[lines_chunk];
};

// The host holds the image as it comes; it is the user's only when committed.
class host_output : public output_file {
 public:
  host_output() { host_output_begin(); }
  ~host_output() override {
    if (!committed_) host_output_discard();
  }
  // A copy's destructor would discard the host's one image while the other object was still
  // writing it.
  host_output(const host_output&) = delete;
  host_output& operator=(const host_output&) = delete;

  bool write(const void* bytes, std::size_t size) override {
    return host_output_write(bytes, size);
  }
  bool commit() override {
    // A commit that fails leaves this false, so the destructor still discards the image.
    committed_ = host_output_commit();
    return committed_;
  }

 private:
  bool committed_ = false;
};

// The folder as the host holds it.
class host_tree : public folder_tree {
 public:
  bool is_folder(const std::string& key) const override {
    return host_find(key.data(), key.size()) == host_folder;
  }
};

// The host's id of the file at `path` in the folder; host_no_file or
// host_folder when it is no file.
int find_in_folder(const char* path) {
  std::string key;
  if (!folder_key(path, key)) return host_no_file;
  return host_find(key.data(), key.size());
}

}  // namespace

bool folder_key(const char* path, std::string& key) {
  return resolve_in_folder(path, host_tree(), key);
}

taken_object<line_source> folder_disk::open_lines(const char* path) {
  const int id = find_in_folder(path);
  // Only a missing file is refused here; a folder opens and fails at its first read.
  if (id == host_no_file) return nullptr;
  return take_object<host_lines>(id);
}

std::uint64_t folder_disk::file_size(const char* path) {
  const int id = find_in_folder(path);
  if (id < 0) return 0;
  return static_cast<std::uint64_t>(host_size(id));
}

read_status folder_disk::read_file(const char* path, char* buffer, std::uint64_t size) {
  const int id = find_in_folder(path);
  if (id < 0) return read_status::cannot_read;
  // Tested before the read, since `buffer` has room for `size` bytes only.
  if (static_cast<std::uint64_t>(host_size(id)) != size) return read_status::changed;
  if (!host_read(id, 0, buffer, static_cast<std::size_t>(size))) return read_status::cannot_read;
  return read_status::ok;
}

taken_object<output_file> folder_disk::create_output(const char*) {
  return take_object<host_output>();
}

append_status folder_disk::append_whole(output_file&, const char* path, std::uint64_t size) {
  // The host holds one image, the one create_output began.
  const int id = find_in_folder(path);
  if (id < 0) return append_status::cannot_read;
  if (static_cast<std::uint64_t>(host_size(id)) != size) return append_status::changed;
  switch (host_output_join(id)) {
    case host_joined:
      return append_status::ok;
    case host_join_unread:
      return append_status::cannot_read;
    default:
      return append_status::cannot_write;
  }
}

taken_object<image_source> folder_disk::open_image(const char* path, no_image& why) {
  const int id = find_in_folder(path);
  why = id == host_folder ? no_image::not_a_file : no_image::cannot_open;
  if (id < 0) return nullptr;
  return take_object<host_image>(id);
}

bool folder_disk::is_taken(const char* path) { return find_in_folder(path) != host_no_file; }

path_kind folder_disk::look_at(const char* path) {
  const int id = find_in_folder(path);
  if (id == host_no_file) return path_kind::nothing;
  if (id == host_folder) return path_kind::folder;
  return host_size(id) == 0 ? path_kind::empty_file : path_kind::file;
}

bool folder_disk::file_names(const char* folder, std::vector<std::string>& names) {
  // The folder's key, as that of a name in it resolves: every part a folder.
  std::string key;
  // `folder` is empty or ends with a separator. The added "x" stands in for a file's name:
  // "tapes/" resolves to "tapes/x", and dropping two characters leaves "tapes", while "./" gives
  // just "x" and leaves the top's empty key.
  if (*folder != '\0') {
    if (!folder_key((std::string(folder) + "x").c_str(), key)) return false;
    key.erase(key.size() - std::min<std::size_t>(key.size(), 2));
  }
  std::string name(64, '\0');
  for (int index = 0;; ++index) {
    std::size_t length = host_folder_name(key.data(), key.size(), index, name.data(), name.size());
    if (length == 0) return true;
    // The host returns the full length even when the name did not fit, so a 100-byte name grows
    // the room from 64 and is asked for again.
    if (length > name.size()) {
      name.resize(length);
      length = host_folder_name(key.data(), key.size(), index, name.data(), name.size());
    }
    names.emplace_back(name.data(), length);
  }
}

/*
 * Implements the disk interface on the maps and sets of memory_disk, which tests fill and inspect
 * directly. Opened lines and images work on their own copies of a file's bytes, so later changes
 * to the map do not reach them. Outputs and new folders hold a reference to the disk, which must
 * outlive them. An output shows its bytes at commit, while a new folder writes straight into the
 * shared file map under a temporary path that its commit renames and its destructor clears.
 */
#include "support/memory_disk.h"

#include <cstring>

#include "config/config_syntax.h"

line_read memory_lines::read_line(char (&line)[line_capacity]) {
  if (fails_) return line_read::error;
  if (at_ >= text_.size()) return line_read::end;
  std::size_t length = 0;
  bool ended = false;
  // A line longer than one read allows is continued by the next call, from where at_ then stands.
  at_ += take_line_bytes(text_.data() + at_, text_.size() - at_, line, length, ended);
  line[length] = '\0';
  return line_read::line;
}

namespace {

// Gathers the image privately, so one destroyed without a commit leaves the disk's image as it
// was. The constructor and destructor keep outputs_open in balance, which lets a test see that an
// output was let go.
class memory_output : public output_file {
 public:
  explicit memory_output(memory_disk& owner) : owner_(owner) { ++owner_.outputs_open; }
  ~memory_output() override { --owner_.outputs_open; }

  bool write(const void* bytes, std::size_t size) override {
    // A write that does not fit adds nothing: with a limit of 10 and 8 bytes held, 3 more are
    // refused and 2 are taken.
    if (bytes_.size() + size > owner_.write_limit) return false;
    bytes_.append(static_cast<const char*>(bytes), size);
    return true;
  }
  bool commit() override {
    owner_.image = bytes_;
    owner_.committed = true;
    return true;
  }

 private:
  memory_disk& owner_;
  std::string bytes_;
};

// An image read from a copy of a file's bytes; a path that cannot be read
// opens, and each read of it fails.
class memory_image : public image_source {
 public:
  memory_image(std::string bytes, bool fails) : bytes_(std::move(bytes)), fails_(fails) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read(std::uint64_t offset, void* bytes, std::size_t count) override {
    // The offset is checked first so that the subtraction cannot wrap. Of 10 bytes, a read of 3 at
    // offset 8 fails, since 2 are left.
    if (fails_ || offset > bytes_.size() || count > bytes_.size() - offset) return false;
    std::memcpy(bytes, bytes_.data() + offset, count);
    return true;
  }

 private:
  std::string bytes_;
  bool fails_;
};

// A new folder, made at its path and a ".tmp" and renamed at the commit.
class memory_folder : public output_folder {
 public:
  memory_folder(memory_disk& owner, std::string target)
      : owner_(owner), target_(std::move(target)), path_(target_ + ".tmp") {}
  ~memory_folder() override {
    if (made_) remove_all();
  }
  memory_folder(const memory_folder&) = delete;
  memory_folder& operator=(const memory_folder&) = delete;

  bool create() {
    // On failure made_ stays false, so the destructor leaves alone a folder of that name that was
    // there before.
    if (owner_.folder_step_fails() || owner_.is_taken(path_.c_str())) return false;
    owner_.folders.insert(path_);
    made_ = true;
    return true;
  }

  bool create_file(const char* name) override {
    // Finishing the previous file is a step of its own, so each file begun while another is open
    // takes two steps, and the first takes one.
    if (!close_file() || owner_.folder_step_fails()) return false;
    const std::string path = path_ + "/" + name;
    if (owner_.files.count(path) != 0) return false;
    // Makes the entry at once, so a file that is never written to still exists, empty.
    owner_.files[path];
    open_ = path;
    return true;
  }
  bool write(const void* bytes, std::size_t size) override {
    if (open_.empty() || owner_.folder_step_fails()) return false;
    owner_.files[open_].append(static_cast<const char*>(bytes), size);
    return true;
  }
  bool close_file() override {
    if (open_.empty()) return true;
    // Cleared before the step is counted, so the file is closed even when the step fails, and a
    // second close succeeds without counting.
    open_.clear();
    return !owner_.folder_step_fails();
  }
  bool commit() override {
    if (!close_file()) return false;
    // Runs before the target is looked at, so a test can take the name at the last moment and see
    // the commit refused.
    if (owner_.before_folder_commit) owner_.before_folder_commit();
    if (owner_.folder_step_fails() || owner_.is_taken(target_.c_str())) return false;
    const std::string prefix = path_ + "/";
    // The map is sorted, so the folder's files lie together from the first key not below the
    // prefix.
    for (auto file = owner_.files.lower_bound(prefix);
         file != owner_.files.end() && file->first.compare(0, prefix.size(), prefix) == 0;) {
      // With the target "out", "out.tmp/x" becomes "out/x". Inserting into a map leaves its
      // iterators valid, and erase gives the next one.
      owner_.files[target_ + "/" + file->first.substr(prefix.size())] = std::move(file->second);
      file = owner_.files.erase(file);
    }
    owner_.folders.erase(path_);
    owner_.folders.insert(target_);
    // The destructor then has nothing to remove.
    made_ = false;
    return true;
  }

 private:
  void remove_all() {
    const std::string prefix = path_ + "/";
    for (auto file = owner_.files.lower_bound(prefix);
         file != owner_.files.end() && file->first.compare(0, prefix.size(), prefix) == 0;) {
      file = owner_.files.erase(file);
    }
    owner_.folders.erase(path_);
  }

  memory_disk& owner_;
  std::string target_;
  std::string path_;
  std::string open_;  // the file being written, if any
  bool made_ = false;
};

}  // namespace

taken_object<line_source> memory_disk::open_lines(const char* path) {
  const auto file = files.find(path);
  if (file == files.end()) return nullptr;
  return take_object<memory_lines>(file->second, unreadable.count(path) != 0);
}

std::uint64_t memory_disk::file_size(const char* path) {
  ++file_size_calls;
  // A declared size wins over the bytes held, and a path with neither has size 0.
  if (const auto declared = declared_sizes.find(path); declared != declared_sizes.end()) {
    return declared->second;
  }
  const auto file = files.find(path);
  return file == files.end() ? 0 : file->second.size();
}

const std::string* memory_disk::whole_file(const char* path, std::uint64_t size,
                                           read_status& status) {
  // Called before the lookup, so a file it removes or resizes is seen as it then stands.
  if (before_read) before_read(path);
  const auto file = files.find(path);
  if (file == files.end() || unreadable.count(path) != 0) {
    status = read_status::cannot_read;
  } else if (file->second.size() != size) {
    status = read_status::changed;
  } else {
    status = read_status::ok;
    return &file->second;
  }
  return nullptr;
}

read_status memory_disk::read_file(const char* path, char* buffer, std::uint64_t size) {
  read_status status;
  if (const std::string* bytes = whole_file(path, size, status)) {
    // The buffer needs room for the size asked for, which whole_file has found equal to the
    // file's.
    std::memcpy(buffer, bytes->data(), bytes->size());
  }
  return status;
}

taken_object<output_file> memory_disk::create_output(const char*) {
  if (refuse_create) return nullptr;
  return take_object<memory_output>(*this);
}

append_status memory_disk::append_whole(output_file& output, const char* path, std::uint64_t size) {
  // Returns before whole_file, so before_read is not called here for a file that is then copied by
  // read_file.
  if (!joins_whole) return append_status::by_copy;
  read_status status;
  const std::string* bytes = whole_file(path, size, status);
  if (status == read_status::cannot_read) return append_status::cannot_read;
  if (status == read_status::changed) return append_status::changed;
  // Goes through the output's own write, so write_limit holds for joined files too.
  return output.write(bytes->data(), bytes->size()) ? append_status::ok
                                                    : append_status::cannot_write;
}

taken_object<image_source> memory_disk::open_image(const char* path, no_image& why) {
  // Set before the lookup and left set when the open succeeds, so it means something only with a
  // null result.
  why = folders.count(path) != 0 ? no_image::not_a_file : no_image::cannot_open;
  const auto file = files.find(path);
  if (file == files.end()) return nullptr;
  return take_object<memory_image>(file->second, unreadable.count(path) != 0);
}

taken_object<output_folder> memory_disk::create_folder(const char* path) {
  taken_object<memory_folder> folder = take_object<memory_folder>(*this, path);
  if (folder == nullptr || !folder->create()) return nullptr;
  return folder;
}

bool memory_disk::is_taken(const char* path) {
  const std::string name = path;
  return files.count(name) != 0 || folders.count(name) != 0;
}

path_kind memory_disk::look_at(const char* path) {
  const std::string name = path;
  // Files are looked up first, so a path that is both a file and a folder counts as a file.
  if (const auto file = files.find(name); file != files.end()) {
    return file->second.empty() ? path_kind::empty_file : path_kind::file;
  }
  if (folders.count(name) != 0) return path_kind::folder;
  for (const auto& [key, bytes] : files) {
    // The slash must follow the name directly: "tapes/a" makes "tapes" a folder, but "tapes2/a"
    // does not. The length test keeps that index inside the key.
    if (key.size() > name.size() && key.compare(0, name.size(), name) == 0 &&
        key[name.size()] == '/') {
      return path_kind::folder;
    }
  }
  return path_kind::nothing;
}

// Appends to names without clearing it, in the map's order. An empty folder name stands for the
// top level and skips the folder check.
bool memory_disk::file_names(const char* folder, std::vector<std::string>& names) {
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  if (!prefix.empty() &&
      look_at(prefix.substr(0, prefix.size() - 1).c_str()) != path_kind::folder) {
    return false;
  }
  for (const auto& [key, bytes] : files) {
    if (key.compare(0, prefix.size(), prefix) != 0) continue;
    // Only files directly in the folder count: for "a", "a/b" gives "b" and "a/c/d" is passed
    // over.
    if (key.find('/', prefix.size()) == std::string::npos)
      names.push_back(key.substr(prefix.size()));
  }
  return true;
}

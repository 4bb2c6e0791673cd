#include "unpack/unpack_folder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "common/native_file.h"
#include "common/native_folder.h"
#include "common/temp_file.h"
#include "config/run_context.h"

namespace {

constexpr std::size_t copy_chunk = std::size_t{1} << 20;
constexpr int most_files = max_titles + 3;  // the tapes, the core, the IPL ROM, QUENTARO.CFG

bool is_separator(char c) {
#if defined(_WIN32)
  if (c == '\\') return true;
#endif
  return c == '/';
}

// The folder under construction. Interrupts are held all the while, and
// looked for between writes: an interrupted run removes what it made on its
// own thread, and the release then ends it.
class temporary_folder {
 public:
  explicit temporary_folder(std::string path) : path_(std::move(path)) {}
  ~temporary_folder() {
    for (int i = file_count_; i-- > 0;) remove_file(files_[i].c_str());
    if (created_) remove_empty_folder(path_.c_str());
  }
  temporary_folder(const temporary_folder&) = delete;
  temporary_folder& operator=(const temporary_folder&) = delete;

  bool create() { return created_ = create_new_folder(path_.c_str()); }

  // The new file `name` in the folder, noted for removal before it exists.
  bool create_file(native_file& file, const std::string& name) {
    files_[file_count_] = path_ + "/" + name;
    if (!file.create_new(files_[file_count_].c_str())) return false;
    ++file_count_;
    return true;
  }

  // Gives the folder its final name; from then on it is no longer removed.
  bool commit(const std::string& dir) {
    if (!rename_to_free_name(path_.c_str(), dir.c_str())) return false;
    file_count_ = 0;
    created_ = false;
    return true;
  }

 private:
  std::string path_;
  std::string files_[most_files];
  int file_count_ = 0;
  bool created_ = false;
};

// DIR.<8 hex digits>.tmp beside DIR, which has no separator at its end.
std::unique_ptr<temporary_folder> create_temporary(const std::string& dir) {
  temporary_names names(dir);
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto folder = std::make_unique<temporary_folder>(names.next());
    if (folder->create()) return folder;
  }
  return nullptr;
}

enum class written { done, cannot_read, cannot_write, interrupted };

written write_file(temporary_folder& folder, const std::string& name, const void* bytes,
                   std::size_t size) {
  native_file file;
  if (!folder.create_file(file, name) || !file.write_all(bytes, size) || !file.close()) {
    return written::cannot_write;
  }
  return interrupt_pending() ? written::interrupted : written::done;
}

written copy_span(temporary_folder& folder, image_source& image, const unpacked_file& span,
                  std::vector<char>& buffer) {
  native_file file;
  if (!folder.create_file(file, span.name)) return written::cannot_write;
  for (std::uint64_t done = 0; done < span.size;) {
    if (interrupt_pending()) return written::interrupted;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), span.size - done));
    if (!image.read(span.offset + done, buffer.data(), count)) return written::cannot_read;
    if (!file.write_all(buffer.data(), count)) return written::cannot_write;
    done += count;
  }
  return file.close() ? written::done : written::cannot_write;
}

written write_all_files(temporary_folder& folder, image_source& image, const unpack_plan& plan) {
  std::vector<char> buffer(copy_chunk);
  written w = copy_span(folder, image, plan.core, buffer);
  if (w == written::done) w = copy_span(folder, image, plan.ipl_rom, buffer);
  for (int k = 0; w == written::done && k < plan.directory.title_count; ++k) {
    w = copy_span(folder, image, plan.tapes[k], buffer);
  }
  if (w == written::done) {
    w = write_file(folder, default_config_path, plan.config.data(), plan.config.size());
  }
  return w;
}

bool exists(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(native_path(path.c_str()), error);
  // What cannot be looked at (a folder on the way that may not be searched)
  // is left to the folder's creation to refuse.
  return status.type() != std::filesystem::file_type::not_found &&
         status.type() != std::filesystem::file_type::none;
}

failure write_held(image_source& image, const std::string& image_name, const unpack_plan& plan,
                   const std::string& dir) {
  std::string target = dir;
  while (target.size() > 1 && is_separator(target.back())) target.pop_back();
  const std::unique_ptr<temporary_folder> folder = create_temporary(target);
  if (folder == nullptr) return {failure_kind::cannot_create_folder, 0, dir};
  switch (write_all_files(*folder, image, plan)) {
    case written::done:
      break;
    case written::cannot_read:
      return {failure_kind::cannot_read, 0, image_name};
    case written::cannot_write:
      return {failure_kind::cannot_write_folder, 0, dir};
    case written::interrupted:
      return {failure_kind::cannot_write_folder, 0, dir};  // the release ends the run first
  }
  if (interrupt_pending()) return {failure_kind::cannot_write_folder, 0, dir};
  if (!folder->commit(target)) {
    if (exists(target)) return {failure_kind::folder_exists, 0, dir};
    return {failure_kind::cannot_write_folder, 0, dir};
  }
  return {};
}

}  // namespace

failure write_unpacked_folder(image_source& image, const std::string& image_name,
                              const unpack_plan& plan, const std::string& dir) {
  if (exists(dir)) return {failure_kind::folder_exists, 0, dir};
  hold_interrupts();
  const failure f = write_held(image, image_name, plan, dir);  // all removed on failure
  release_interrupts();
  return f;
}

// The temporary file's life on every system: its name beside the target, and
// each step taken with interrupts held as the contract in temporary_paths.h
// asks.
#include "platform/temp_file.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#include "common/disk.h"
#include "platform/interrupts.h"
#include "platform/temporary_paths.h"

namespace fs = std::filesystem;

namespace {

// The file that `path` names once symbolic links are followed; a link that
// points nowhere yet names the file to create. `was_link` tells whether
// `path` itself is a link.
std::string link_target(const char* path, bool& was_link) {
  was_link = false;
  fs::path target = native_path(path);
  for (int depth = 0; depth < 40; ++depth) {  // a loop of links ends somewhere
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(target, error)) || error) break;
    const fs::path next = fs::read_symlink(target, error);
    if (error) break;
    was_link = true;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  if (!was_link) return path;
  const std::u8string text = target.u8string();  // the text native_path takes back
  return {text.begin(), text.end()};
}

constexpr std::size_t longest_name = longest_file_name;
constexpr std::size_t suffix_length = sizeof ".01234567.tmp" - 1;

// `target` with its last name cut, at the start of a UTF-8 character, so
// that the suffix still fits beside it. A name too long in itself is left
// whole, for the creation to refuse it before anything is written.
std::string room_for_suffix(std::string target) {
  std::size_t name_start = target.size();
  while (name_start > 0 && !is_path_separator(target[name_start - 1])) --name_start;
  std::size_t end = target.size();
  const std::size_t name_length = end - name_start;
  if (name_length + suffix_length <= longest_name || name_length > longest_name) return target;
  end = name_start + (longest_name - suffix_length);
  while (end > name_start && (static_cast<unsigned char>(target[end]) & 0xC0) == 0x80) --end;
  target.resize(end);
  return target;
}

}  // namespace

temporary_names::temporary_names(std::string target) : target_(room_for_suffix(std::move(target))) {
  state_ = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    state_ ^= device();
  } catch (...) {
    // Without an entropy source the clock alone picks the first name to try.
  }
}

std::string temporary_names::next() {
  static constexpr char digits[] = "0123456789abcdef";
  state_ = state_ * 1664525u + 1013904223u;
  std::string name = target_ + '.';
  for (int shift = 28; shift >= 0; shift -= 4) name += digits[(state_ >> shift) & 0xF];
  return name + ".tmp";
}

void kept_files::add(const file_identity& file) {
  if (holds(file)) return;
  if (count_ == capacity) {
    overflowed_ = true;
    return;
  }
  files_[count_++] = file;
}

bool kept_files::holds(const file_identity& file) const {
  if (overflowed_) return true;
  for (std::size_t i = 0; i < count_; ++i) {
    if (files_[i] == file) return true;
  }
  return false;
}

temp_file::~temp_file() { rollback(); }

bool temp_file::create(const char* target) {
  rollback();
  target_ = link_target(target, through_link_);
  temporary_names names(target_);
  for (int attempt = 0; attempt < 100 && !created_; ++attempt) {
    path_ = names.next();
    // A name that is taken is never overwritten nor followed through a link.
    hold_interrupts();
    created_ = file_.create_new(path_.c_str());
    if (created_) noted_ = note_temporary_file(path_.c_str());
    if (created_ && noted_ < 0) {
      // A path too long to note is one the system could not have made.
      file_.close();
      remove_file(path_.c_str());
      created_ = false;
    }
    release_interrupts();
  }
  return created_;
}

bool temp_file::write(const void* bytes, std::size_t count) {
  return created_ && file_.write_all(bytes, count);
}

bool temp_file::commit(const kept_files& kept) {
  if (!created_) return false;
  // Closing reports a write that failed late.
  bool done = file_.close();
  hold_interrupts();
  done = done && (!through_link_ || may_be_replaced(target_.c_str(), kept)) &&
         rename_replacing(path_.c_str(), target_.c_str());
  if (done) {
    forget_temporary(noted_);
    noted_ = -1;
    created_ = false;
  }
  release_interrupts();
  if (!done) rollback();
  return done;
}

void temp_file::rollback() {
  if (!created_) return;
  hold_interrupts();
  // Closed first: Windows removes a name still open only once it is closed.
  file_.close();
  remove_file(path_.c_str());
  forget_temporary(noted_);
  noted_ = -1;
  created_ = false;
  release_interrupts();
}

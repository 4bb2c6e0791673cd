// A new file written under a temporary name beside its target and put in the
// target's place in one step: create, write, commit or roll back. While it
// is temporary it is noted in the run's list of temporary paths
// (temporary_paths.h), which an interrupt empties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/title_limits.h"
#include "platform/native_file.h"

// Files that a commit through a symbolic link must not replace: the run's
// inputs, by identity, so that a link, hard or symbolic, to one of them is
// known whatever its name.
class kept_files {
 public:
  void add(const file_identity& file);
  // Also true when more files were added than the table holds, as any file
  // might then be one of them.
  bool holds(const file_identity& file) const;

 private:
  // Every file a run reads, each once: its configuration, a core, an IPL
  // ROM and the most tapes of the most titles.
  static constexpr std::size_t capacity = 3 + std::size_t{max_titles} * max_tapes;
  file_identity files_[capacity];
  std::size_t count_ = 0;
  bool overflowed_ = false;
};

// The names to try, one after another, for a new file or folder beside
// `target`: TARGET.XXXXXXXX.tmp, eight hex digits from a sequence that starts
// at random, so that two runs side by side seldom try the same name twice.
// A target whose name fits 255 bytes but not with the suffix has it cut to fit.
class temporary_names {
 public:
  explicit temporary_names(std::string target);
  std::string next();

 private:
  std::string target_;
  std::uint32_t state_;
};

class temp_file {
 public:
  temp_file() = default;
  ~temp_file();  // rolls back unless committed
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;

  // Creates TARGET.XXXXXXXX.tmp (eight hex digits) beside the file that
  // `target` leads to once symbolic links are followed, so that an image
  // reached through a link replaces what it leads to and the link stays; a
  // link to nothing yet leads to the file to create. The new file is noted.
  // False when no new file can be created there.
  bool create(const char* target);
  bool write(const void* bytes, std::size_t count);
  // Closes the file and renames it over its target. When `target` was a
  // link, only onto nothing or an ordinary file that `kept` does not hold,
  // as found at the moment of the rename. False when any of it fails, and
  // then rolled back: nothing left behind, the target as it was.
  bool commit(const kept_files& kept);
  // Removes the file and forgets it, if it was created and not committed.
  void rollback();

 private:
  native_file file_;
  std::string path_;
  std::string target_;
  bool through_link_ = false;
  bool created_ = false;
  int noted_ = -1;  // its entry in the list of temporary paths
};

// What each system's part gives the temporary file.
bool rename_replacing(const char* from, const char* to);
bool remove_file(const char* path);
// Whether `path` names nothing, or an ordinary file that `kept` does not
// hold; a link at `path` is not followed, and is neither.
bool may_be_replaced(const char* path, const kept_files& kept);

// The list behind temporary_paths.h, the same on every system but for the
// characters of a path and the calls that remove one: fixed storage, written
// only while interrupts are held, and a removal that allocates nothing and
// calls nothing but what it is given. Only the systems' parts include it.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

#include "platform/temporary_paths.h"

template <typename Char, std::size_t LongestPath>
class temporary_table {
 public:
  // Text no longer than this is a path the system could take; a name in a
  // folder has at most longest_name characters.
  static constexpr std::size_t longest_path = LongestPath;
  static constexpr std::size_t longest_name = longest_file_name;

  int note(const Char* path, std::size_t length, bool folder) {
    if (length == 0 || length > longest_path) return -1;
    for (int e = 0; e < entry_count; ++e) {
      entry& t = entries_[e];
      if (t.kind != free_entry) continue;
      copy(path, length, t.path);
      t.length = length;
      t.file_count = 0;
      t.kind = folder ? folder_entry : file_entry;
      return e;
    }
    return -1;
  }

  int note_file(int folder, const Char* name, std::size_t length) {
    if (!valid(folder) || entries_[folder].kind != folder_entry) return -1;
    entry& t = entries_[folder];
    if (length == 0 || length > longest_name || t.file_count == most_files_in_temporary_folder) {
      return -1;
    }
    const int f = t.file_count;
    copy(name, length, t.names[f]);
    t.open[f] = -1;
    t.file_count = f + 1;
    return f;
  }

  void note_open(int folder, int file, std::intptr_t handle) {
    if (valid(folder) && file >= 0 && file < entries_[folder].file_count) {
      entries_[folder].open[file] = handle;
    }
  }

  void forget(int e) {
    if (valid(e)) entries_[e].kind = free_entry;
  }

  // Newest first: the files of a folder, then the folder. `close` takes an
  // open file's handle, `remove_file` and `remove_folder` a path.
  template <typename Close, typename RemoveFile, typename RemoveFolder>
  void remove_all(Close close, RemoveFile remove_file, RemoveFolder remove_folder) {
    for (int e = entry_count; e-- > 0;) {
      entry& t = entries_[e];
      if (t.kind == free_entry) continue;
      for (int f = t.file_count; f-- > 0;) {
        if (t.open[f] != -1) close(t.open[f]);
        std::size_t at = 0;
        for (std::size_t i = 0; i < t.length; ++i) scratch_[at++] = t.path[i];
        scratch_[at++] = Char('/');
        for (std::size_t i = 0; t.names[f][i] != Char(0); ++i) scratch_[at++] = t.names[f][i];
        scratch_[at] = Char(0);
        remove_file(scratch_);
      }
      if (t.kind == folder_entry) {
        remove_folder(t.path);
      } else {
        remove_file(t.path);
      }
      t.kind = free_entry;
    }
  }

 private:
  static constexpr std::sig_atomic_t free_entry = 0;
  static constexpr std::sig_atomic_t file_entry = 1;
  static constexpr std::sig_atomic_t folder_entry = 2;
  // A run makes one image or one folder; the rest is room for a test that
  // holds a few at once.
  static constexpr int entry_count = 4;

  struct entry {
    volatile std::sig_atomic_t kind = free_entry;
    std::size_t length = 0;
    int file_count = 0;
    Char path[longest_path + 1];
    Char names[most_files_in_temporary_folder][longest_name + 1];
    std::intptr_t open[most_files_in_temporary_folder];
  };

  static bool valid(int e) { return e >= 0 && e < entry_count; }

  static void copy(const Char* from, std::size_t length, Char* to) {
    for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
    to[length] = Char(0);
  }

  entry entries_[entry_count];
  // Where the removal makes a file's path: the folder's, a separator, the name.
  Char scratch_[longest_path + 1 + longest_name + 1];
};

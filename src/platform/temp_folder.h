// A new folder made under a temporary name beside its target, filled one
// file at a time and given the target's name in one step that never replaces
// anything there: create, add files, commit or roll back. While it is
// temporary, the folder and each of its files are noted in the run's list of
// temporary paths (temporary_paths.h), which an interrupt empties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/native_file.h"
#include "platform/temporary_paths.h"

class temp_folder {
 public:
  temp_folder() = default;
  ~temp_folder();  // rolls back unless committed
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;

  // Creates TARGET.XXXXXXXX.tmp beside `target`, which has no separator at
  // its end. False when no new folder can be made there.
  bool create(const char* target);
  // Closes the file being written, if any, and creates the new file `name`
  // in the folder as the one that write fills.
  bool create_file(const char* name);
  bool write(const void* bytes, std::size_t count);
  // The size the file being written will reach, as a hint to the system.
  void expect_size(std::uint64_t size);
  // False when closing reports an error, such as a write that failed late.
  bool close_file();
  // Closes the last file and gives the folder its target's name, which must
  // be free. False when any of it fails, and then rolled back: nothing left
  // behind, and whatever is at the target as it was.
  bool commit();
  // Removes every file and the folder and forgets them, if made and not
  // committed.
  void rollback();

 private:
  native_file file_;
  int open_ = -1;  // the number of the file that is open, if any
  std::string path_;
  std::string target_;
  std::string names_[most_files_in_temporary_folder];
  int file_count_ = 0;
  int noted_ = -1;  // its entry in the list of temporary paths; -1 before it is made
};

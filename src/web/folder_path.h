// How a path of the configuration resolves inside the page's folder: as a
// system resolves one in the current directory, part by part.
#pragma once

#include <string>

// What the resolution asks of the folder's files.
class folder_tree {
 public:
  virtual ~folder_tree() = default;
  // Whether `key` names a folder: one that holds a file, as a picked folder's
  // folders all do.
  virtual bool is_folder(const std::string& key) const = 0;
};

// The key of what `path` names inside the folder, its parts joined by '/'.
// '/' and '\' both separate parts; "." and empty parts stay where they are,
// ".." goes up one; every part before the last must be a folder that is
// there. False for a path that can name nothing in the folder: an empty or
// absolute one, one through a missing folder or past a file, one that leaves
// the folder, or the folder itself. The last part need not exist.
bool resolve_in_folder(const char* path, const folder_tree& tree, std::string& key);

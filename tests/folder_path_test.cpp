// Paths inside the page's folder resolve as the system resolves them in the
// current directory: through folders that are there, never past a file, never
// out of the folder; '\' separates as '/' does.
#include "web/folder_path.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A folder of a.tape, sub/b.tape and sub/deep/c.tape, held as the page holds
// a picked folder: its files' keys, and every folder a prefix of one.
class table_tree : public folder_tree {
 public:
  bool is_folder(const std::string& key) const override { return folders_.count(key) != 0; }

 private:
  std::set<std::string> folders_ = {"sub", "sub/deep"};
};

struct path_case {
  const char* path;
  const char* key;  // empty when the path names nothing in the folder
};

TEST(FolderPath, ResolvesPartByPart) {
  const path_case cases[] = {
      {"a.tape", "a.tape"},
      {"./a.tape", "a.tape"},
      {".//a.tape", "a.tape"},
      {"sub/b.tape", "sub/b.tape"},
      {"sub\\b.tape", "sub/b.tape"},
      {"sub/./b.tape", "sub/b.tape"},
      {"sub\\\\deep/c.tape", "sub/deep/c.tape"},
      {"sub/deep/../b.tape", "sub/b.tape"},
      {"sub/../a.tape", "a.tape"},
      {"sub/deep/../../a.tape", "a.tape"},
      // The last part is the host's to find; a folder there is no file.
      {"missing.tape", "missing.tape"},
      {"sub/missing.tape", "sub/missing.tape"},
      {"sub", "sub"},
      {"sub/", "sub"},
      {"sub/deep/..", "sub"},
      // Through a missing folder or past a file, as the system refuses them.
      {"nosuch/../a.tape", ""},
      {"nosuch/a.tape", ""},
      {"a.tape/", ""},
      {"a.tape/.", ""},
      {"a.tape\\", ""},
      {"a.tape/../a.tape", ""},
      {"sub/b.tape/..", ""},
      {"sub/nosuch/../b.tape", ""},
      // Out of the folder, or the folder itself.
      {"../a.tape", ""},
      {"..\\a.tape", ""},
      {"sub/../../a.tape", ""},
      {"./../a.tape", ""},
      {"/a.tape", ""},
      {"\\a.tape", ""},
      {"\\\\server\\share\\a.tape", ""},
      {"", ""},
      {".", ""},
      {"./", ""},
      {"sub/..", ""},
  };
  const table_tree tree;
  for (const path_case& c : cases) {
    std::string key = "stale";
    const bool resolved = resolve_in_folder(c.path, tree, key);
    EXPECT_EQ(resolved ? key : "", c.key) << c.path;
  }
}

}  // namespace

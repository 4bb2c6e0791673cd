// Fuzzes how the page resolves a path inside its folder: an arbitrary folder
// and path, resolved against a plain model that walks a tree of the folder
// part by part, as a system walks its directories.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "web/folder_path.h"

namespace {

void require(bool holds, const char* rule) {
  if (!holds) {
    std::fprintf(stderr, "rule broken: %s\n", rule);
    std::abort();
  }
}

constexpr std::size_t largest_folder = 64;  // files; more finds nothing new

std::vector<std::string> split(const std::string& text, bool (*is_separator)(char)) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (is_separator(c)) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

bool is_slash(char c) { return c == '/'; }
bool is_any_separator(char c) { return c == '/' || c == '\\'; }

// The folder as the page's worker holds it: the picked files' keys, and
// every folder that a key passes through.
struct picked_folder : folder_tree {
  std::map<std::string, int> files;
  std::set<std::string> folders;
  bool is_folder(const std::string& key) const override { return folders.count(key) != 0; }
};

// The same folder as a tree of nodes, node 0 the folder itself.
struct node {
  int parent = -1;
  int file = -1;  // the file's id; -1 for a folder
  std::map<std::string, int> children;
};

// What a resolution ends on: nothing, a folder, or a file by its id.
constexpr int no_file = -1;
constexpr int a_folder = -2;

// Adds the key as the next file, if a browser could have given it: parts
// that are names, no file where another key has a folder, and the reverse.
void add_file(const std::string& key, picked_folder& folder, std::vector<node>& tree) {
  const std::vector<std::string> parts = split(key, is_slash);
  for (const std::string& part : parts) {
    if (part.empty() || part == "." || part == "..") return;
  }
  int at = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (tree[static_cast<std::size_t>(at)].file >= 0) return;  // a file on the way
    const auto child = tree[static_cast<std::size_t>(at)].children.find(parts[i]);
    if (child != tree[static_cast<std::size_t>(at)].children.end()) {
      if (i + 1 == parts.size()) return;  // the key is taken, as a file or a folder
      at = child->second;
      continue;
    }
    // The rest is new: add it, a folder for each part but the last.
    const int id = static_cast<int>(folder.files.size());
    for (std::size_t j = i; j < parts.size(); ++j) {
      node added;
      added.parent = at;
      added.file = j + 1 == parts.size() ? id : -1;
      tree.push_back(added);
      const int index = static_cast<int>(tree.size()) - 1;
      tree[static_cast<std::size_t>(at)].children[parts[j]] = index;
      at = index;
    }
    std::string prefix;
    for (std::size_t j = 0; j + 1 < parts.size(); ++j) {
      prefix += (j == 0 ? "" : "/") + parts[j];
      folder.folders.insert(prefix);
    }
    folder.files[key] = id;
    return;
  }
}

// The model: one part at a time from the folder, each part but the last
// taken inside a folder; "." and empty parts stay, ".." goes up but never
// out. The folder itself is no file to find.
int model_resolve(const std::string& path, const std::vector<node>& tree) {
  if (path.empty() || is_any_separator(path[0])) return no_file;
  int at = 0;
  for (const std::string& part : split(path, is_any_separator)) {
    const node& here = tree[static_cast<std::size_t>(at)];
    if (here.file >= 0) return no_file;  // a part after a file
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (at == 0) return no_file;
      at = here.parent;
      continue;
    }
    const auto child = here.children.find(part);
    if (child == here.children.end()) return no_file;
    at = child->second;
  }
  if (at == 0) return no_file;
  const int file = tree[static_cast<std::size_t>(at)].file;
  return file >= 0 ? file : a_folder;
}

// What the page finds: the key resolved, then looked up as the worker does.
int page_resolve(const std::string& path, const picked_folder& folder) {
  std::string key;
  if (!resolve_in_folder(path.c_str(), folder, key)) return no_file;
  require(!key.empty() && key.find('\\') == std::string::npos, "a key of names joined by '/'");
  for (const std::string& part : split(key, is_slash)) {
    require(!part.empty() && part != "." && part != "..", "a key of names joined by '/'");
  }
  const auto file = folder.files.find(key);
  if (file != folder.files.end()) return file->second;
  return folder.folders.count(key) != 0 ? a_folder : no_file;
}

}  // namespace

int fuzz_folder_path(const std::uint8_t* data, std::size_t size) {
  // The folder's keys, a line each, then a NUL and the path, which ends at
  // the next NUL as a configuration's text does.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  if (nul == std::string::npos) return 0;
  const std::string listing = input.substr(0, nul);
  const std::string rest = input.substr(nul + 1);
  const std::string path = rest.substr(0, rest.find('\0'));

  picked_folder folder;
  std::vector<node> tree(1);
  for (const std::string& key : split(listing, [](char c) { return c == '\n'; })) {
    if (folder.files.size() == largest_folder) break;
    add_file(key, folder, tree);
  }
  require(page_resolve(path, folder) == model_resolve(path, tree),
          "the page finds what the model finds");
  return 0;
}

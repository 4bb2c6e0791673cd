/*
 * Makes a uniquely named folder under the system's temporary directory and lets a test write,
 * read, list and compare what lies in it. The constructor makes the folder and the destructor
 * removes it, and the methods between them share nothing but the path in dir_. snapshot() walks
 * the tree through add_snapshot(), which asks file_mark() what stands for a regular file's
 * contents, and sorts the lines so that two snapshots can be compared. pattern() needs no folder:
 * it makes repeatable bytes from a size and a seed.
 */
#include "support/workspace.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// A file's size and what tells its bytes apart: a hash of them, read in
// pieces; a file larger than any a test writes in full (a sparse image of
// gigabytes) by its time of change instead, so that a look costs no more
// than the test.
std::string file_mark(const fs::path& path) {
  constexpr std::uintmax_t largest_hashed = std::uintmax_t{64} << 20;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  std::ostringstream mark;
  mark << size << " bytes, ";
  // A size that cannot be read comes back as the largest std::uintmax_t, so it takes this branch
  // too and no hashing is tried.
  if (size > largest_hashed) {
    mark << "changed " << fs::last_write_time(path, error).time_since_epoch().count();
    return mark.str();
  }
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  std::ifstream in(path, std::ios::binary);
  char piece[65536];
  // The last, short piece makes read() fail, yet gcount() still tells how many bytes came; without
  // that test the tail would go unhashed.
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      hash = (hash ^ static_cast<unsigned char>(piece[i])) * 1099511628211u;
    }
  }
  mark << "hash " << hash;
  return mark.str();
}

}  // namespace

workspace::workspace() {
  std::string name = (fs::temp_directory_path() / "quentaro-test-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = name;
}

workspace::~workspace() {
  std::error_code error;
  // A test may have taken the owner's rights from the folder, which would stop the removal; the
  // error code keeps the destructor from throwing.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(dir_, error);
}

void workspace::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string workspace::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool workspace::exists(const std::string& name) const {
  std::error_code error;
  // The link itself is asked about, not its target, so a link to nothing exists.
  return fs::symlink_status(path(name), error).type() != fs::file_type::not_found;
}

std::vector<std::string> workspace::entries() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The snapshot's lines for everything in `dir`, its folders walked into; a
// link is never followed.
static void add_snapshot(const fs::path& root, const fs::path& dir,
                         std::vector<std::string>& lines) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    const fs::path& path = entry.path();
    const fs::file_status status = fs::symlink_status(path, error);
    std::ostringstream line;
    line << path.lexically_relative(root).string() << " kind " << static_cast<int>(status.type());
    if (fs::is_symlink(status)) line << " to " << fs::read_symlink(path, error).string();
    if (fs::is_regular_file(status)) line << " " << file_mark(path);
    lines.push_back(line.str());
    if (fs::is_directory(status)) add_snapshot(root, path, lines);
  }
  if (error) lines.push_back(dir.string() + " cannot be walked: " + error.message());
}

std::vector<std::string> workspace::snapshot() const {
  std::vector<std::string> lines;
  add_snapshot(dir_, dir_, lines);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after few steps, so the byte is taken from bits 23
    // to 30.
    c = static_cast<char>(state >> 23);
  }
  return bytes;
}

// A fresh temporary directory for one test, removed with everything in it
// when the test ends.
#pragma once

#include <string>
#include <vector>

class workspace {
 public:
  workspace();
  ~workspace();
  workspace(const workspace&) = delete;
  workspace& operator=(const workspace&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Names of everything in the directory, sorted.
  std::vector<std::string> entries() const;
  // Everything under the directory, folders walked into, one line an entry:
  // its path, its kind, and the target of a link or the size and a hash of a
  // file's bytes, so that any change to any file shows.
  std::vector<std::string> snapshot() const;

 private:
  std::string dir_;
};

// `size` bytes of a pattern that differs from file to file, so that a byte
// copied from the wrong place shows.
std::string pattern(std::size_t size, unsigned seed);

// The temporary file's part on POSIX systems: the rename over the target and
// the look at what the target is.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/temp_file.h"

bool rename_replacing(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool remove_file(const char* path) { return ::unlink(path) == 0; }

bool may_be_replaced(const char* path, const kept_files& kept) {
  struct stat status {};
  if (lstat(path, &status) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode) && !kept.holds({static_cast<std::uint64_t>(status.st_dev),
                                                 static_cast<std::uint64_t>(status.st_ino)});
}

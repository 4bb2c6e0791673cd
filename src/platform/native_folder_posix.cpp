// Folders on POSIX systems. The last rename is one that refuses a taken name
// where the system has one: Linux's renameat2 and macOS's renamex_np.
#if defined(__linux__) && !defined(_GNU_SOURCE)
#define _GNU_SOURCE
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/native_folder.h"

bool create_new_folder(const char* path) { return ::mkdir(path, 0777) == 0; }

bool remove_empty_folder(const char* path) { return ::rmdir(path) == 0; }

bool rename_to_free_name(const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  // A file system that cannot refuse a taken name falls back to the check below.
  if (errno != EINVAL && errno != ENOSYS) return false;
#elif defined(__APPLE__) && defined(RENAME_EXCL)
  if (::renamex_np(from, to, RENAME_EXCL) == 0) return true;
  if (errno != ENOTSUP) return false;
#endif
  // rename would replace an empty folder: look first, at the cost of a moment
  // in which another program could make one.
  struct stat status {};
  if (::lstat(to, &status) == 0 || errno != ENOENT) return false;
  return std::rename(from, to) == 0;
}

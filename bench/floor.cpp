// The floor for the packer's benchmark: the fastest plain copy of its inputs
// into one file that we know. Creates a temporary file; for each input opens
// it, measures it, reads it whole into one buffer that starts on a page and
// is reused from file to file, writes the buffer and closes it; then renames
// the temporary file over the output. Usage: quentaro-floor OUTPUT INPUT...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// The kernel copies into page-aligned memory far faster than into memory a
// few bytes past a page boundary, where a large block from malloc begins.
constexpr std::align_val_t page{4096};

bool read_all(int fd, char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = read(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT INPUT...\n", argv[0]);
    return 2;
  }
  const std::string temporary = std::string(argv[1]) + ".floor-tmp";
  const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (out < 0) return 1;
  char* buffer = nullptr;
  std::size_t capacity = 0;
  for (int i = 2; i < argc; ++i) {
    const int in = open(argv[i], O_RDONLY);
    struct stat status {};
    if (in < 0 || fstat(in, &status) != 0) return 1;
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size > capacity) {  // one buffer, grown for a larger file
      ::operator delete(buffer, page);
      buffer = static_cast<char*>(::operator new(size, page, std::nothrow));
      capacity = size;
      if (buffer == nullptr) return 1;
    }
    if (!read_all(in, buffer, size) || !write_all(out, buffer, size)) return 1;
    close(in);
  }
  ::operator delete(buffer, page);
  if (close(out) != 0 || rename(temporary.c_str(), argv[1]) != 0) return 1;
  return 0;
}

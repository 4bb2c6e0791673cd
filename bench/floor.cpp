// The floor for the packer's benchmark: a plain copy of its inputs into one
// file. Creates a temporary file; for each input opens it and copies it by a
// loop of reads and writes of at most 256 KiB through one small buffer that
// the processor's cache holds, and closes it; then renames the temporary
// file over the output. Usage: quentaro-floor OUTPUT INPUT...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t piece = std::size_t{256} << 10;
// On a page, as the kernel copies fastest.
alignas(4096) char copy_buffer[piece];

bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool copy(int in, int out, char* buffer) {
  for (;;) {
    const ssize_t n = read(in, buffer, piece);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(out, buffer, static_cast<std::size_t>(n))) return false;
  }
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
  for (int i = 2; i < argc; ++i) {
    const int in = open(argv[i], O_RDONLY);
    if (in < 0 || !copy(in, out, copy_buffer)) return 1;
    close(in);
  }
  if (close(out) != 0 || rename(temporary.c_str(), argv[1]) != 0) return 1;
  return 0;
}

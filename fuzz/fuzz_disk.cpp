/*
 * Stands in for the file system using only memory: a path's hash gives both its size and the one
 * byte value that fills it, so equal inputs replay alike. Written output gathers in a string and
 * reaches the owning disk's public fields only on commit.
 */
#include "fuzz_disk.h"

#include <algorithm>
#include <cstring>

#include "support/memory_disk.h"

namespace {

// The cast keeps bytes above 127 the same whether char is signed or not; the product wraps modulo
// 2^32.
std::uint32_t hash(const char* text) {
  std::uint32_t h = 2166136261u;
  for (; *text != '\0'; ++text) h = (h ^ static_cast<unsigned char>(*text)) * 16777619u;
  return h;
}

class string_output : public output_file {
 public:
  explicit string_output(fuzz_disk& owner) : owner_(owner) {}
  bool write(const void* bytes, std::size_t size) override {
    // Once kept_bytes are held the room is 0, yet size_ still counts every byte written.
    const std::size_t room = fuzz_disk::kept_bytes - std::min(bytes_.size(), fuzz_disk::kept_bytes);
    bytes_.append(static_cast<const char*>(bytes), std::min(size, room));
    size_ += size;
    return true;
  }
  bool commit() override {
    owner_.image = std::move(bytes_);
    owner_.image_size = size_;
    owner_.committed = true;
    return true;
  }

 private:
  fuzz_disk& owner_;
  std::string bytes_;
  std::uint64_t size_ = 0;
};

}  // namespace

std::uint64_t fuzz_file_size(const char* path) {
  if (path[0] == fuzz_missing_mark) return 0;
  const std::uint32_t h = hash(path);
  // Two such sizes add up to at least 2^31, one past the largest signed 32-bit total.
  if (path[0] == fuzz_huge_mark) return (std::uint64_t{1} << 30) + h % (std::uint64_t{1} << 29);
  return 1 + h % 4096;
}

taken_object<line_source> fuzz_disk::open_lines(const char*) {
  return take_object<memory_lines>(config_);
}

// The unfilled tail is never read by string_output, which copies at most kept_bytes from any
// write.
read_status fuzz_disk::read_file(const char* path, char* buffer, std::uint64_t size) {
  if (fuzz_file_size(path) != size) return read_status::changed;
  // Only what the image keeps is filled; a huge buffer stays untouched.
  std::memset(buffer, static_cast<int>(hash(path) & 0xFF),
              std::min<std::uint64_t>(size, kept_bytes));
  return read_status::ok;
}

taken_object<output_file> fuzz_disk::create_output(const char*) {
  return take_object<string_output>(*this);
}

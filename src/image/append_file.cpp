#include "image/append_file.h"

#include <cstddef>
#include <cstdint>

#include "common/memory.h"

whole_file_buffer::~whole_file_buffer() { give_back_page_aligned(bytes_); }

char* whole_file_buffer::reserve(std::uint64_t size) {
  if (size <= capacity_) return bytes_;
  // Release before asking for more, so that the peak is one file, not two.
  give_back_page_aligned(bytes_);
  bytes_ = nullptr;
  capacity_ = 0;
  if (size > static_cast<std::uint64_t>(PTRDIFF_MAX)) return nullptr;
  bytes_ = static_cast<char*>(take_page_aligned(static_cast<std::size_t>(size)));
  if (bytes_ != nullptr) capacity_ = size;
  return bytes_;
}

namespace {

// Where the copy ended, as the run reports it; none for ok and by_copy.
failure failure_of(append_status status, const char* path, failure_subject about) {
  switch (status) {
    case append_status::cannot_read:
      return {failure_kind::cannot_read, 0, path, about};
    case append_status::changed:
      return {failure_kind::changed_while_writing, 0, path, about};
    case append_status::cannot_write:
      return {failure_kind::cannot_write_output};
    case append_status::ok:
    case append_status::by_copy:
      break;
  }
  return {};
}

}  // namespace

failure append_file(output_file& output, whole_file_buffer& buffer, disk& files, const char* path,
                    std::uint64_t size, failure_subject about) {
  const append_status joined = files.append_whole(output, path, size);
  if (joined != append_status::by_copy) return failure_of(joined, path, about);
  // Memory for the whole file is taken however the disk then copies it, so
  // that a run needs as much, and says so when there is none, either way.
  char* bytes = buffer.reserve(size);
  if (bytes == nullptr) return {failure_kind::out_of_memory, 0, path, about};
  return failure_of(files.copy_whole(output, path, size, bytes), path, about);
}

/*
 * Serves reads from bytes already in memory, refusing ranges past the end.
 */
#include "list/image_source.h"

#include <cstring>

bool memory_image::read(std::uint64_t offset, void* bytes, std::size_t count) {
  if (offset > size_ || count > size_ - offset) return false;
  std::memcpy(bytes, bytes_ + offset, count);
  return true;
}

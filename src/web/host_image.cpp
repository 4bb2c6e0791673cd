/*
 * Serves reads within the size fetched once at construction.
 */
#include "web/host_image.h"

#include "web/host.h"

host_image::host_image(int id) : id_(id), size_(static_cast<std::uint64_t>(host_size(id))) {}

bool host_image::read(std::uint64_t offset, void* bytes, std::size_t count) {
  // The first test keeps the subtraction from wrapping.
  if (offset > size_ || count > size_ - offset) return false;
  return host_read(id_, static_cast<double>(offset), bytes, count);
}

#include "common/memory.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t page = 4096;

}  // namespace

// The block from malloc is a page and a pointer larger than asked; the
// pointer that free takes sits just before the aligned bytes.
void* take_page_aligned(std::size_t size) {
  if (size > static_cast<std::size_t>(-1) - page - sizeof(void*)) return nullptr;
  void* block = std::malloc(size + page + sizeof(void*));
  if (block == nullptr) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
  const std::uintptr_t aligned = (start + page - 1) & ~std::uintptr_t{page - 1};
  void* bytes = reinterpret_cast<void*>(aligned);
  std::memcpy(static_cast<char*>(bytes) - sizeof(void*), &block, sizeof block);
  return bytes;
}

void give_back_page_aligned(void* bytes) {
  if (bytes == nullptr) return;
  void* block;
  std::memcpy(&block, static_cast<char*>(bytes) - sizeof(void*), sizeof block);
  std::free(block);
}

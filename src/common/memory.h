// Memory taken without exceptions, for what a run needs whose lack is a
// message. The standard library's nothrow new still throws and catches
// inside; where memory has run out even that exception cannot be made, and
// the run would end in std::terminate. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// Bytes from malloc, given back to free.
struct free_memory {
  void operator()(void* bytes) const { std::free(bytes); }
};
template <typename T>
using taken_array = std::unique_ptr<T[], free_memory>;

// Room for `count` objects of a trivial type, uninitialised; null when none.
template <typename T>
taken_array<T> take_array(std::size_t count) {
  if (count > static_cast<std::size_t>(-1) / sizeof(T)) return nullptr;
  return taken_array<T>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

// One object made in memory from malloc; null when there is none.
template <typename T>
struct destroy_and_free {
  destroy_and_free() = default;
  // One made as a derived type and held as its base, whose destructor is
  // virtual: the memory is the same block.
  template <typename U>
  destroy_and_free(const destroy_and_free<U>&) {
    static_assert(std::is_convertible_v<U*, T*>);
  }

  void operator()(T* object) const {
    object->~T();
    std::free(object);
  }
};
template <typename T>
using taken_object = std::unique_ptr<T, destroy_and_free<T>>;

template <typename T, typename... Args>
taken_object<T> take_object(Args&&... args) {
  void* room = std::malloc(sizeof(T));
  if (room == nullptr) return nullptr;
  return taken_object<T>(new (room) T(std::forward<Args>(args)...));
}

// `size` bytes that begin on a page boundary, where the kernel copies a file
// far faster than into memory a few bytes past one; null when there is none.
// Given back only by give_back_page_aligned.
void* take_page_aligned(std::size_t size);
void give_back_page_aligned(void* bytes);
struct page_aligned_memory {
  void operator()(void* bytes) const { give_back_page_aligned(bytes); }
};

#pragma once
// Memory taken from the system in whole pages and given back to it when
// freed (mmap and munmap), for the large buffers of an index build: the
// allocator would otherwise keep them (on each thread's heap) once the
// build is done. Internal to the engine.
#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace xbase {

template <class T>
struct PageAllocator {
  using value_type = T;
  PageAllocator() = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    // Filled at once: a buffer of a build is written through, and one call
    // costs less than a fault for each of its pages.
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept { ::munmap(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PageAllocator<U>&) const noexcept {
    return true;
  }
};

using PageString = std::basic_string<char, std::char_traits<char>, PageAllocator<char>>;
template <class T>
using PageVector = std::vector<T, PageAllocator<T>>;

}  // namespace xbase

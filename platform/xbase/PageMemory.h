#pragma once
// Memory taken from the system in whole pages and given back to it when
// freed (mmap and munmap), for the large buffers of an index build: the
// allocator would otherwise keep them (on each thread's heap) once the
// build is done. Internal to the engine.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace xbase {

// Large buffers are asked for in huge pages (2 MB), where the system has
// them: on a virtual machine the first write to each new small page of a
// process costs microseconds (its address translation is made by the
// host), which made that first write of an index build's buffers cost a
// hundred times what the writing itself does.
inline constexpr size_t kHugePage = size_t(2) << 20;
inline size_t pageBytes(size_t bytes) {
  return bytes >= kHugePage ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
}

inline void* mapPages(size_t bytes) {
  if (bytes < kHugePage) {
    // Filled at once: a buffer of a build is written through, and one call
    // costs less than a fault for each of its pages.
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }
  // Huge pages must start at a multiple of their size: a span a huge page
  // longer is mapped and cut down to the aligned part.
  const size_t size = pageBytes(bytes);
  void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (at + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > at) ::munmap(raw, aligned - at);
  if (const size_t after = at + size + kHugePage - (aligned + size))
    ::munmap(reinterpret_cast<void*>(aligned + size), after);
  void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  (void)::madvise(p, size, MADV_HUGEPAGE);  // a hint: small pages where there are no huge ones
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif
  if (::madvise(p, size, MADV_POPULATE_WRITE) != 0)  // an older kernel: filled as it is written
    for (size_t k = 0; k < size; k += 4096) static_cast<volatile char*>(p)[k] = 0;
  return p;
}

template <class T>
struct PageAllocator {
  using value_type = T;
  PageAllocator() = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    void* p = mapPages(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept { ::munmap(p, pageBytes(n * sizeof(T))); }
  template <class U>
  bool operator==(const PageAllocator<U>&) const noexcept {
    return true;
  }
};

using PageString = std::basic_string<char, std::char_traits<char>, PageAllocator<char>>;

// A buffer of a fixed number of bytes from PageAllocator, which nobody
// clears: the system hands its pages over zeroed.
class PageBuffer {
 public:
  PageBuffer() = default;
  explicit PageBuffer(size_t size) : m_data(size ? PageAllocator<char>().allocate(size) : nullptr), m_size(size) {}
  ~PageBuffer() {
    if (m_data) PageAllocator<char>().deallocate(m_data, m_size);
  }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  PageBuffer& operator=(PageBuffer&& o) noexcept {
    if (this != &o) {
      this->~PageBuffer();
      m_data = std::exchange(o.m_data, nullptr);
      m_size = std::exchange(o.m_size, 0);
    }
    return *this;
  }
  char* data() { return m_data; }
  const char* data() const { return m_data; }
  size_t size() const { return m_size; }

 private:
  char* m_data = nullptr;
  size_t m_size = 0;
};
template <class T>
using PageVector = std::vector<T, PageAllocator<T>>;

}  // namespace xbase

/*
 * Replaces the program's global operator new and delete to keep a running total of the heap bytes
 * it holds. The new forms below go through Take and the delete forms through Give, which share one
 * atomic counter, so threads may allocate at once.
 */
#include "heap_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> held{0};

void* Take(std::size_t size) {
  // malloc(0) may return null, which operator new would take for exhausted memory and throw.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) return nullptr;
  // The allocator's whole block: what the program really holds for it.
  held += malloc_usable_size(memory);
  return memory;
}

void Give(void* memory) noexcept {
  if (memory == nullptr) return;
  // Measured before the free, after which the block may not be asked.
  held -= malloc_usable_size(memory);
  std::free(memory);
}

}  // namespace

std::size_t HeapBytes() {
  return held;
}

void* operator new(std::size_t size) {
  if (void* memory = Take(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Take(size);
}
void operator delete(void* memory) noexcept {
  Give(memory);
}
void operator delete[](void* memory) noexcept {
  Give(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  Give(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  Give(memory);
}

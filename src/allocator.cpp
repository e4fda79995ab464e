// The program's replacements of the global allocation functions: small
// requests come from a static bump arena, large ones and the overflow from
// malloc. Linked into the executable only; the libraries and their tests
// keep the standard allocator.
#include "allocator.h"

#include <cstdlib>
#include <new>

namespace {

// Requests this large go to malloc, so that one huge argument list cannot
// use up the arena that everything else shares.
constexpr std::size_t kLargeRequest = 16 * 1024;
constexpr std::size_t kArenaSize = 512 * 1024;

alignas(mnem::BumpArena::kAlignment) std::byte arenaBlock[kArenaSize];
mnem::BumpArena arena(arenaBlock, kArenaSize);

void* allocate(std::size_t size) {
  if (size < kLargeRequest) {
    if (void* memory = arena.allocate(size)) return memory;
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  std::abort();  // out of memory: nothing sensible is left to do
}

void deallocate(void* memory) {
  if (!arena.owns(memory)) std::free(memory);
}

void deallocate(void* memory, std::size_t size) {
  if (arena.owns(memory)) {
    arena.deallocate(memory, size);
  } else {
    std::free(memory);
  }
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* memory) noexcept {
  deallocate(memory);
}
void operator delete[](void* memory) noexcept {
  deallocate(memory);
}
void operator delete(void* memory, std::size_t size) noexcept {
  deallocate(memory, size);
}
void operator delete[](void* memory, std::size_t size) noexcept {
  deallocate(memory, size);
}

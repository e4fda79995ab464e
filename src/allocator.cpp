// The program's replacements of the global allocation functions: small
// requests come from a static bump arena, larger ones and the overflow from
// malloc, the largest on huge pages. Linked into the executable only; the libraries and their tests
// keep the standard allocator.
#include "allocator.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace {

// Requests this large go to malloc, so that one huge argument list cannot
// use up the arena that everything else shares.
constexpr std::size_t kLargeRequest = std::size_t{16} << 10;
constexpr std::size_t kArenaSize = std::size_t{512} << 10;

alignas(mnem::BumpArena::kAlignment) std::byte arenaBlock[kArenaSize];
mnem::BumpArena arena(arenaBlock, kArenaSize);

// Lists of a hundred thousand arguments take megabytes, and on the machines
// this runs on a fault per 4 KiB page costs more than all the work done on
// that page. Blocks this large are placed on whole huge pages, which the
// kernel backs with one fault each where it can.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeRequest = std::size_t{1} << 20;

void* allocateHuge(std::size_t size) {
  const std::size_t length = (size + kHugePage - 1) & ~(kHugePage - 1);
  void* memory = std::aligned_alloc(kHugePage, length);
  if (memory != nullptr) (void)::madvise(memory, length, MADV_HUGEPAGE);
  return memory;
}

void* allocate(std::size_t size) {
  if (size < kLargeRequest) {
    if (void* memory = arena.allocate(size)) return memory;
  }
  void* memory = size >= kHugeRequest ? allocateHuge(size) : std::malloc(size == 0 ? 1 : size);
  if (memory != nullptr) return memory;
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

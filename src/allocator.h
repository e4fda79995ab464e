// A bump arena that serves the program's small allocations from one static
// block. The program allocates little, frees little and ends soon, so
// handing out memory by moving a pointer costs a fraction of a general
// allocator's work, start-up included.
#pragma once

#include <cstddef>

namespace mnem {

class BumpArena {
 public:
  static constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

  BumpArena(std::byte* block, std::size_t size) : begin_(block), top_(block), end_(block + size) {}

  // Memory for `size` bytes, or null when the block has no room left.
  void* allocate(std::size_t size) {
    const std::size_t rounded = roundUp(size == 0 ? 1 : size);
    if (rounded < size || rounded > static_cast<std::size_t>(end_ - top_)) return nullptr;
    void* memory = top_;
    top_ += rounded;
    return memory;
  }

  [[nodiscard]] bool owns(const void* memory) const {
    const auto* byte = static_cast<const std::byte*>(memory);
    return byte >= begin_ && byte < end_;
  }

  // Gives the memory of `size` bytes back when it is the most recent
  // allocation; otherwise it stays used until the process ends.
  void deallocate(void* memory, std::size_t size) {
    auto* byte = static_cast<std::byte*>(memory);
    if (byte + roundUp(size == 0 ? 1 : size) == top_) top_ = byte;
  }

  [[nodiscard]] std::size_t used() const { return static_cast<std::size_t>(top_ - begin_); }

 private:
  static std::size_t roundUp(std::size_t size) {
    return (size + kAlignment - 1) & ~(kAlignment - 1);
  }

  std::byte* begin_;
  std::byte* top_;
  std::byte* end_;
};

}  // namespace mnem

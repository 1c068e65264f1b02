/*
 * Owns a heap block of bool values, reachable by index, pointer, iterator or read-only span. The
 * filling constructors allocate through the count constructor and then copy, and the copy
 * constructor goes through the span one, so copies never share storage.
 */
#pragma once
// A plain array of bool, one byte per entry (std::vector<bool> packs bits, which makes every
// per-cell access of the mask operations a shift and a mask).
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>

namespace Quorvel {

class BoolArray {
public:
  BoolArray() = default;
  // `count` entries, all false.
  explicit BoolArray(size_t count) : data_(count ? std::make_unique<bool[]>(count) : nullptr), size_(count) {}
  // The parentheses in the delegation matter: braces would select this initializer_list
  // constructor again instead of the count.
  BoolArray(std::initializer_list<bool> values) : BoolArray(values.size()) {
    std::copy(values.begin(), values.end(), data_.get());
  }
  explicit BoolArray(std::span<const bool> values) : BoolArray(values.size()) {
    std::copy(values.begin(), values.end(), data_.get());
  }
  BoolArray(const BoolArray& o) : BoolArray(std::span<const bool>(o)) {}
  BoolArray& operator=(const BoolArray& o) {
    // The copy is complete before it is moved in, so a failed allocation leaves the target
    // unchanged.
    if (this != &o) *this = BoolArray(o);
    return *this;
  }
  BoolArray(BoolArray&&) noexcept = default;
  BoolArray& operator=(BoolArray&&) noexcept = default;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool* data() { return data_.get(); }
  const bool* data() const { return data_.get(); }
  bool* begin() { return data_.get(); }
  bool* end() { return data_.get() + size_; }
  const bool* begin() const { return data_.get(); }
  const bool* end() const { return data_.get() + size_; }
  // No bounds check: i must be below size().
  bool& operator[](size_t i) { return data_[i]; }
  bool operator[](size_t i) const { return data_[i]; }
  operator std::span<const bool>() const { return {data_.get(), size_}; }

  friend bool operator==(const BoolArray& a, const BoolArray& b) {
    // Comparing the lengths first keeps std::equal from reading past the end of b.
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

private:
  std::unique_ptr<bool[]> data_;
  size_t size_ = 0;
};

} // namespace Quorvel

#pragma once
// Plain arrays of small values (masks, label grids): one element per cell, zero-filled on
// creation. Unlike std::vector<bool> a bool is a byte, and the storage comes zeroed from the
// allocator, so a large grid that stays mostly zero costs no writes (the pages are zero until
// touched, as with calloc). Grids of several megabytes are mapped in large pages where the system
// offers them: a 4096 x 4096 label grid then costs 16 page faults instead of 8,192, which was a
// third of labelling it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace Quorvel {

namespace plain_array {
// `bytes` zeroed bytes (null for 0); `mapped` is what Release needs back (0: from calloc).
void* AllocateZeroed(size_t bytes, size_t& mapped);
void Release(void* p, size_t mapped);
} // namespace plain_array

template <typename T>
class PlainArray {
  static_assert(std::is_trivially_copyable_v<T>, "plain values only");

public:
  PlainArray() = default;
  // `count` entries, all zero (false).
  explicit PlainArray(size_t count) : data_(Allocate(count)), size_(count) {}
  PlainArray(std::initializer_list<T> values) : PlainArray(values.size()) {
    std::copy(values.begin(), values.end(), data());
  }
  explicit PlainArray(std::span<const T> values) : PlainArray(values.size()) {
    std::copy(values.begin(), values.end(), data());
  }
  PlainArray(const PlainArray& o) : PlainArray(std::span<const T>(o)) {}
  PlainArray& operator=(const PlainArray& o) {
    if (this != &o) *this = PlainArray(o);
    return *this;
  }
  // A moved-from array is empty.
  PlainArray(PlainArray&& o) noexcept : data_(std::move(o.data_)), size_(std::exchange(o.size_, 0)) {}
  PlainArray& operator=(PlainArray&& o) noexcept {
    data_ = std::move(o.data_);
    size_ = std::exchange(o.size_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](size_t i) { return data_.get()[i]; }
  const T& operator[](size_t i) const { return data_.get()[i]; }
  // Converts to std::span<const T> (and std::span<T>) through span's range constructor.

  friend bool operator==(const PlainArray& a, const PlainArray& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }
  template <typename Range>
  friend bool operator==(const PlainArray& a, const Range& b) requires requires {
    b.size();
    b.begin();
  }
  { return a.size_ == static_cast<size_t>(b.size()) && std::equal(a.begin(), a.end(), b.begin()); }

private:
  struct Free {
    size_t mapped = 0;
    void operator()(T* p) const { plain_array::Release(p, mapped); }
  };
  static std::unique_ptr<T, Free> Allocate(size_t count) {
    if (count == 0) return {};
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    size_t mapped = 0;
    void* p = plain_array::AllocateZeroed(count * sizeof(T), mapped);
    return std::unique_ptr<T, Free>(static_cast<T*>(p), Free{mapped});
  }
  std::unique_ptr<T, Free> data_;
  size_t size_ = 0;
};

// A mask: true marks a cell of the shape.
using BoolArray = PlainArray<bool>;
// A label grid: 0 outside every region, otherwise the region's label.
using LabelArray = PlainArray<uint16_t>;

} // namespace Quorvel

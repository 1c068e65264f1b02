#pragma once
// A plain tree of values read from a data file (null, boolean, number, string, list, map), with no
// dependency on the JSON library: only the units that read files parse text (Value::parse lives
// in Value.cpp). Scene descriptions, field codecs and project settings work on this type.
//
// The interface follows the few calls the codecs use (isNull … isObject, size, [], contains,
// items, get<T>, dump), so a codec reads the same whether it is handed a parsed file or an inline
// scene; parse, at and contains keep the spelling readers know from the JSON library. Maps keep
// their keys sorted, as the parser delivers them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

class Value {
public:
  enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
  using ArrayType = std::vector<Value>;
  using ObjectType = std::map<std::string, Value, std::less<>>;

  // Raised by parse (text that is not JSON) and by get/at on a value of another kind; the text
  // is the parser's own.
  class exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
  };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : kind_(Kind::Boolean), bool_(b) {}
  template <typename I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) Value(I i) {
    if constexpr (std::is_signed_v<I>) {
      kind_ = Kind::Integer;
      int_ = static_cast<int64_t>(i);
    } else {
      kind_ = Kind::Unsigned;
      uint_ = static_cast<uint64_t>(i);
    }
  }
  template <typename F>
  requires std::is_floating_point_v<F> Value(F f) : kind_(Kind::Float), float_(static_cast<double>(f)) {}
  Value(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
  Value(const char* s) : Value(std::string(s)) {}
  Value(std::string_view s) : Value(std::string(s)) {}
  Value(ArrayType a) : kind_(Kind::Array), array_(std::move(a)) {}
  Value(ObjectType o) : kind_(Kind::Object), object_(std::move(o)) {}

  // Text to values; raises Value::exception with the parser's message.
  static Value parse(std::string_view text);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBoolean() const { return kind_ == Kind::Boolean; }
  bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned || kind_ == Kind::Float; }
  bool isNumberInteger() const { return kind_ == Kind::Integer || kind_ == Kind::Unsigned; }
  bool isNumberUnsigned() const { return kind_ == Kind::Unsigned; }
  bool isNumberFloat() const { return kind_ == Kind::Float; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  // Elements of a list, entries of a map; 0 for null, 1 for any other single value.
  size_t size() const;
  bool empty() const { return size() == 0; }
  // A list's element / a map's entry; a missing one reads as null (check with contains first).
  const Value& operator[](size_t i) const;
  const Value& operator[](std::string_view key) const;
  const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  template <typename I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) const Value& operator[](I i) const {
    return i < 0 ? (*this)[static_cast<size_t>(-1)] : (*this)[static_cast<size_t>(i)];
  }
  // Like [], but a missing element raises Value::exception.
  const Value& at(size_t i) const;
  const Value& at(std::string_view key) const;
  const Value& at(const char* key) const { return at(std::string_view(key)); }
  template <typename I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) const Value& at(I i) const {
    return at(i < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(i));
  }
  bool contains(std::string_view key) const { return kind_ == Kind::Object && object_.find(key) != object_.end(); }

  // A map's entries in key order (empty for anything else): `for (auto& [key, value] : v.items())`.
  const ObjectType& items() const;
  // A list's elements (empty for anything else): `for (auto& e : v)`.
  ArrayType::const_iterator begin() const;
  ArrayType::const_iterator end() const;

  // The value as bool, a number type or std::string; numbers convert between each other.
  template <typename T>
  T get() const {
    if constexpr (std::is_same_v<T, bool>) {
      if (kind_ != Kind::Boolean) TypeMismatch("boolean");
      return bool_;
    } else if constexpr (std::is_arithmetic_v<T>) {
      switch (kind_) {
      case Kind::Integer:
        return static_cast<T>(int_);
      case Kind::Unsigned:
        return static_cast<T>(uint_);
      case Kind::Float:
        return static_cast<T>(float_);
      default:
        TypeMismatch("number");
      }
    } else {
      static_assert(std::is_same_v<T, std::string>, "Value::get reads bool, numbers and std::string");
      if (kind_ != Kind::String) TypeMismatch("string");
      return string_;
    }
  }

  // Compact JSON text of the value.
  std::string dump() const;
  const char* typeName() const;

  // Mutable access for those that build values (readers, tests).
  ArrayType& array() { return array_; }
  ObjectType& object() { return object_; }

private:
  [[noreturn]] void TypeMismatch(const char* wanted) const;

  Kind kind_ = Kind::Null;
  bool bool_ = false;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  double float_ = 0;
  std::string string_;
  ArrayType array_;
  ObjectType object_;
};

// Data files read into values: the name the field codecs were written against.
using Json = Value;

} // namespace eng

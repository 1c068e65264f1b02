/*
 * Converts between JSON text and the Value tree, and implements its lookups. Parsing lets the
 * library build its own tree and copies that into Values; dump goes the opposite way. Lookups come
 * in two styles: operator[] answers a miss with a shared null, while at raises Value::exception.
 */
#include "engine/core/Value.hpp"

#include <nlohmann/json.hpp>

namespace eng {

namespace {

// One null that lives until the program ends, so lookups can return a reference even on a miss.
// This lets chains such as v["a"]["b"] run through a missing "a" and end in null.
const Value& NullValue() {
  static const Value null;
  return null;
}

Value FromJson(const nlohmann::json& j) {
  switch (j.type()) {
  case nlohmann::json::value_t::boolean:
    return Value(j.get<bool>());
  case nlohmann::json::value_t::number_integer:
    return Value(j.get<int64_t>());
  // The parser reports non-negative integers as unsigned: 5 arrives here, -5 in the signed case
  // above. Code that checks the kind must accept both.
  case nlohmann::json::value_t::number_unsigned:
    return Value(j.get<uint64_t>());
  case nlohmann::json::value_t::number_float:
    return Value(j.get<double>());
  case nlohmann::json::value_t::string:
    return Value(j.get<std::string>());
  case nlohmann::json::value_t::array: {
    Value::ArrayType a;
    a.reserve(j.size());
    for (auto& e : j) a.push_back(FromJson(e));
    return Value(std::move(a));
  }
  case nlohmann::json::value_t::object: {
    Value::ObjectType o;
    for (auto& [k, v] : j.items()) o.emplace(k, FromJson(v));
    return Value(std::move(o));
  }
  default:
    return Value();
  }
}

nlohmann::json ToJson(const Value& v) {
  switch (v.kind()) {
  case Value::Kind::Boolean:
    return v.get<bool>();
  case Value::Kind::Integer:
    return v.get<int64_t>();
  case Value::Kind::Unsigned:
    return v.get<uint64_t>();
  case Value::Kind::Float:
    return v.get<double>();
  case Value::Kind::String:
    return v.get<std::string>();
  case Value::Kind::Array: {
    // Made an array explicitly, because a default json is null and an empty list would otherwise
    // be written as null. The object case below does the same.
    nlohmann::json a = nlohmann::json::array();
    for (auto& e : v) a.push_back(ToJson(e));
    return a;
  }
  case Value::Kind::Object: {
    nlohmann::json o = nlohmann::json::object();
    for (auto& [k, e] : v.items()) o[k] = ToJson(e);
    return o;
  }
  default:
    return nullptr;
  }
}

} // namespace

// Library exceptions are turned into Value::exception with the same text, so callers can catch
// errors without including the JSON library.
Value Value::parse(std::string_view text) {
  try {
    return FromJson(nlohmann::json::parse(text));
  } catch (const nlohmann::json::exception& e) {
    throw exception(e.what());
  }
}

size_t Value::size() const {
  switch (kind_) {
  case Kind::Null:
    return 0;
  case Kind::Array:
    return array_.size();
  case Kind::Object:
    return object_.size();
  default:
    // Strings count as one value whatever their length, so empty() is false for each of them.
    return 1;
  }
}

const Value& Value::operator[](size_t i) const {
  // A negative index arrives from the header's template as the largest size_t, fails the bounds
  // test and reads as null.
  if (kind_ != Kind::Array || i >= array_.size()) return NullValue();
  return array_[i];
}

const Value& Value::operator[](std::string_view key) const {
  if (kind_ != Kind::Object) return NullValue();
  auto it = object_.find(key);
  return it == object_.end() ? NullValue() : it->second;
}

// Checks the kind before the bounds, so indexing a map by number reports a type error rather than
// a bad index.
const Value& Value::at(size_t i) const {
  if (kind_ != Kind::Array)
    throw exception(std::string("[json.exception.type_error.304] cannot use at() with ") + typeName());
  if (i >= array_.size())
    throw exception("[json.exception.out_of_range.401] array index " + std::to_string(i) + " is out of range");
  return array_[i];
}

const Value& Value::at(std::string_view key) const {
  if (kind_ != Kind::Object)
    throw exception(std::string("[json.exception.type_error.304] cannot use at() with ") + typeName());
  auto it = object_.find(key);
  if (it == object_.end())
    throw exception("[json.exception.out_of_range.403] key '" + std::string(key) + "' not found");
  return it->second;
}

const Value::ObjectType& Value::items() const {
  static const ObjectType none;
  // Both branches are lvalues of the same type, so a reference is returned and no map is copied.
  return kind_ == Kind::Object ? object_ : none;
}

// One empty list for the ends of every range over a value that is not a list.
static const Value::ArrayType& NoElements() {
  static const Value::ArrayType none;
  return none;
}

Value::ArrayType::const_iterator Value::begin() const {
  return kind_ == Kind::Array ? array_.begin() : NoElements().begin();
}
Value::ArrayType::const_iterator Value::end() const { return kind_ == Kind::Array ? array_.end() : NoElements().end(); }

std::string Value::dump() const { return ToJson(*this).dump(); }

// Names for error messages; the three number kinds share one name, as callers may convert freely
// between them.
const char* Value::typeName() const {
  switch (kind_) {
  case Kind::Null:
    return "null";
  case Kind::Boolean:
    return "boolean";
  case Kind::Integer:
  case Kind::Unsigned:
  case Kind::Float:
    return "number";
  case Kind::String:
    return "string";
  case Kind::Array:
    return "array";
  case Kind::Object:
    return "object";
  }
  return "null";
}

// Always throws, which get relies on: its number branch has no return after this call.
void Value::TypeMismatch(const char* wanted) const {
  throw exception(std::string("[json.exception.type_error.302] type must be ") + wanted + ", but is " + typeName());
}

} // namespace eng

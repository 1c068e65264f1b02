/*
 * Keeps an ordered list of slots in which a name and a type each occur at most once. Additions
 * pass through Put, which upholds that rule; lookups are linear scans in table order.
 */
#include "engine/core/SystemTable.hpp"

#include <algorithm>

#include "engine/core/Errors.hpp"
#include "engine/core/Object.hpp"

namespace eng {

SystemTable& SystemTable::Put(Slot slot, std::string_view before) {
  if (slot.name.empty()) throw ArgumentError("a system slot needs a name");
  if (!slot.make) throw ArgumentError("system slot '" + slot.name + "' has no way to make its system");
  auto same = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.name == slot.name; });
  auto sameType = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return *s.type == *slot.type; });
  // Both searches must agree: either both miss (a new slot) or both hit the same slot (a
  // replacement). With a slot "audio" of type A in the table, adding "audio" of type B hits by
  // name but misses by type, so it raises.
  if (same != sameType)
    throw ArgumentError("system slot '" + slot.name + "' (" + detail::TypeNameOf(*slot.type) +
                        "): the name or the type is already in slot '" +
                        (same != slots_.end() ? same->name : sameType->name) + "'");
  // Only the factory changes; the slot keeps its place and `before` is not looked at.
  if (same != slots_.end()) {
    same->make = std::move(slot.make);
    return *this;
  }
  // With no `before`, the end position makes the insert an append.
  auto at = slots_.end();
  if (!before.empty()) {
    at = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.name == before; });
    if (at == slots_.end())
      throw ArgumentError("system slot '" + slot.name + "': no slot '" + std::string(before) + "' to go before");
  }
  slots_.insert(at, std::move(slot));
  return *this;
}

SystemTable& SystemTable::Remove(std::string_view name) {
  std::erase_if(slots_, [&](const Slot& s) { return s.name == name; });
  return *this;
}

const SystemTable::Slot* SystemTable::Find(const std::type_info& type) const {
  // Compared by value and not by address, as one type may have several type_info objects.
  for (const Slot& s : slots_)
    if (*s.type == type) return &s;
  return nullptr;
}

bool SystemTable::Has(std::string_view name) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.name == name; });
}

std::string SystemTable::Describe() const {
  std::string out;
  for (const Slot& s : slots_) out += (out.empty() ? "" : " > ") + s.name;
  return out;
}

SystemTable& SystemTable::Standard() {
  static auto* table = new SystemTable(); // never destroyed, like the type registry's tables
  return *table;
}

} // namespace eng

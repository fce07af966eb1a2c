/*
 * Holds every user-visible text in slots 1 … 1023, filled at construction from the built-in table.
 * Slots can then be overwritten with Set. BuiltInText finds a built-in text by binary search in a
 * table generated into this file.
 */
#include "app/string_table.h"

#include <algorithm>
#include <iterator>

namespace corvex {

namespace {
struct BuiltIn {
  int id;
  const char* text;
};
constexpr BuiltIn kBuiltIn[] = {
#include "builtin_strings.inc"
};
}  // namespace

const char* BuiltInText(StringId id) {
  // The generated table is sorted by id.
  const auto it = std::lower_bound(std::begin(kBuiltIn), std::end(kBuiltIn), id,
                                   [](const BuiltIn& b, int key) { return b.id < key; });
  return it != std::end(kBuiltIn) && it->id == id ? it->text : nullptr;
}

const std::string& StringTable::Text(StringId id) const {
  static const std::string kEmpty;
  // Ids 0 and below, and ids above 1023, all share one static empty string.
  if (id <= 0 || id > kStringSlots) return kEmpty;
  return slots_[static_cast<std::size_t>(id)];
}

void StringTable::Set(StringId id, std::string_view text) {
  if (id <= 0 || id > kStringSlots) return;
  // Keeps at most 1023 characters, so a text of 2000 characters keeps its first 1023.
  slots_[static_cast<std::size_t>(id)] = std::string(text.substr(0, kStringSlotSize - 1));
}

void StringTable::ResetToBuiltIn() {
  // Slot 0 is never filled, so it stays empty.
  for (int id = 1; id <= kStringSlots; ++id) {
    const char* t = BuiltInText(id);
    slots_[static_cast<std::size_t>(id)] = t ? t : "";
  }
}

}  // namespace corvex

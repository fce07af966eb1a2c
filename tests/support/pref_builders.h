// Preference items for the tests of the preferences dialog.
#pragma once

#include <string>
#include <utility>

#include "app/preferences.h"

namespace corvex::test {

/// An item of `kind` with its value or text.
inline PrefItem Item(StringId id, PrefKind kind, std::int32_t value = 0, std::string text = {}) {
  PrefItem i;
  i.id = id;
  i.kind = kind;
  i.value = value;
  i.text = std::move(text);
  return i;
}

}  // namespace corvex::test

// The table of every user-visible text, addressed by StringId 1 … 1023.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace corvex {

/// The key of a translatable text and at once the identity of a type, command, variable or help topic.
using StringId = int;

inline constexpr int kStringSlots = 1023;
/// Bytes of one slot including the terminating zero.
inline constexpr std::size_t kStringSlotSize = 1024;

/// The program's own text for `id`, or nullptr when it has none.
const char* BuiltInText(StringId id);

/// 1023 slots of up to 1023 characters each.
class StringTable {
 public:
  StringTable() { ResetToBuiltIn(); }
  /// The slot's text; an empty text for an id outside 1 … 1023.
  const std::string& Text(StringId id) const;
  /// Stores a text, cut to the slot's size; ids outside the table are ignored.
  void Set(StringId id, std::string_view text);
  /// Fills every slot with the built-in text (empty where there is none).
  void ResetToBuiltIn();

 private:
  std::array<std::string, kStringSlots + 1> slots_;  // slot 0 stays empty
};

}  // namespace corvex

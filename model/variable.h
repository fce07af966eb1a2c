// Key-framed parameters: Variable (one bounded number over time) and VariableSet (the ≤128 variables of one
// clip or effect), with evaluation, editing, commit/revert and their file records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/string_table.h"

namespace corvex {

/// Kind bits of a variable.
inline constexpr std::int32_t kVarOrdinary = 0;
inline constexpr std::int32_t kVarHidden = 3;   ///< hidden component: no panel row, skipped by navigation
inline constexpr std::int32_t kVarHeading = 7;  ///< group heading
inline constexpr std::int32_t kVarSwitch = 8;   ///< check box; on at 0.5 or more
/// A colour value meaning "no colour" (the panel's default look).
inline constexpr std::int32_t kNoVarColour = -1;
/// Most variables one set holds.
inline constexpr int kMaxVariables = 128;
/// Key arrays grow by this many entries.
inline constexpr int kKeyGrowth = 100;

/// One row of a declaration table: what an owner declares, in order.
struct VariableDecl {
  const char* key;  ///< "IDS_SRC_L"
  StringId id;      ///< display name id
  double minimum;
  double maximum;
  double value;          ///< default
  std::int32_t colour1;  ///< 0x00BBGGRR or kNoVarColour
  std::int32_t colour2;
  std::int32_t kind;
};

/// True when the kind hides the variable from the panel (kind AND 3).
constexpr bool IsHiddenKind(std::int32_t kind) {
  return (kind & 3) != 0;
}
constexpr bool IsSwitchKind(std::int32_t kind) {
  return (kind & 8) != 0;
}

/// Compares key names treating ASCII A–Z as a–z, everything else exactly.
bool KeyNamesEqual(std::string_view a, std::string_view b);

/// One key frame.
struct KeyFrame {
  std::int32_t time = 0;  ///< ms of the owner's local time
  double value = 0;
  double committed = 0;    ///< the value at the last commit
  std::int32_t state = 0;  ///< 0 committed, 1 changed since commit, 2 added since commit
};

/// A bounded, key-framed number.
class Variable {
 public:
  Variable() = default;
  /// A variable declared from a table row; the display name comes from the string table (the key name
  /// when the table has no text for the id).
  explicit Variable(const VariableDecl& decl);

  const std::string& Key() const { return key_; }
  StringId Id() const { return id_; }
  const std::string& DisplayName() const { return name_; }
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  double Default() const { return default_; }
  std::int32_t Kind() const { return kind_; }
  std::int32_t Colour1() const { return colour1_; }
  std::int32_t Colour2() const { return colour2_; }
  void SetLook(std::int32_t colour1, std::int32_t colour2, std::int32_t kind);
  /// New bounds and default; the keys stay as they are.
  void SetBounds(double minimum, double maximum, double value);
  bool Pending() const { return pending_; }

  int KeyCount() const { return static_cast<int>(keys_.size()); }
  const KeyFrame& KeyAt(int index) const { return keys_[static_cast<std::size_t>(index)]; }
  /// Room reserved for keys; grows in steps of 100 and never shrinks.
  int Capacity() const { return static_cast<int>(keys_.capacity()); }

  /// The value at local time `t`: default without keys, held before the first and after the last key,
  /// linear between keys (in extended precision), clamped to [minimum, maximum]. Never allocates.
  double ValueAt(std::int32_t t) const;
  /// Index of the last key at or before `t` (0 when `t` is before the first key) and whether it lies
  /// exactly at `t`; requires at least one key.
  int Lookup(std::int32_t t, bool* exact) const;

  /// Sets a key: replaces the value of a key exactly at `t` (remembering its committed value), or inserts a
  /// new key in time order. False when the key array cannot grow.
  bool SetKey(std::int32_t t, double value);
  /// Stores `value` in the key at `index` (0 … KeyCount() − 1). A recorded change is one that Revert undoes:
  /// a committed key (state 0) first remembers its value and becomes changed (state 1), and the variable has
  /// pending changes. An unrecorded change only stores the value, so Revert keeps it (unless the key was
  /// pending already, when Revert goes back to its committed value or removes it as before).
  void ChangeKeyValue(int index, double value, bool recorded);
  bool HasKeyAt(std::int32_t t) const;
  void DeleteKeyAt(std::int32_t t);
  /// With a key exactly at `t` that is not the first: removes every key before it.
  void DeletePreviousValues(std::int32_t t);
  /// With a key exactly at `t`: removes every key after it.
  void DeleteFollowingValues(std::int32_t t);
  std::optional<std::int32_t> NextKeyTime(std::int32_t t) const;
  std::optional<std::int32_t> PreviousKeyTime(std::int32_t t) const;
  /// Replaces every key by one key at `t` holding the value at `t`.
  void UseValueStartToEnd(std::int32_t t);
  void ClearKeys();
  /// Takes the keys of `other` (loading).
  void ReplaceKeys(const Variable& other);

  void Commit();
  void Revert();

 private:
  friend class VariableSet;
  /// Takes the keys of `other` without copying when it can (loading); the capacity never shrinks.
  void TakeKeys(Variable&& other);

  std::string key_;
  StringId id_ = 0;
  std::string name_;
  double minimum_ = 0;
  double maximum_ = 0;
  double default_ = 0;
  std::int32_t kind_ = 0;
  std::int32_t colour1_ = 0;
  std::int32_t colour2_ = 0xC0C0C0;
  std::vector<KeyFrame> keys_;
  bool pending_ = false;
};

/// What the help viewer lists for the variable being edited: its bounds and default, its number of keys and,
/// with keys, the first and last key times in seconds.
std::vector<std::string> VariableInfoLines(const Variable& v);

/// The variables of one owner in declaration order, evaluated at the owner's current local time.
class VariableSet {
 public:
  /// Appends a variable, or updates the look of one with the same key name; refused beyond 128.
  /// A visible kind makes the id the current variable. False when refused.
  bool Declare(const VariableDecl& decl);
  /// Declares a whole table in order.
  void DeclareAll(const VariableDecl* table, std::size_t count);
  template <std::size_t N>
  void DeclareAll(const VariableDecl (&table)[N]) {
    DeclareAll(table, N);
  }

  int Count() const { return static_cast<int>(vars_.size()); }
  Variable& At(int index) { return vars_[static_cast<std::size_t>(index)]; }
  const Variable& At(int index) const { return vars_[static_cast<std::size_t>(index)]; }
  /// Index of the variable, or −1.
  int Find(std::string_view key) const;
  int FindById(StringId id) const;
  Variable* ById(StringId id);
  const Variable* ById(StringId id) const;
  Variable* ByKey(std::string_view key);

  /// Sets a key through the set: marks the set edited and makes the id current. False for an unknown
  /// variable or when the keys cannot grow.
  bool SetKey(StringId id, std::int32_t t, double value);
  bool SetKey(std::string_view key, std::int32_t t, double value);
  /// Value at `t`, or 0.0 for an unknown variable.
  double ValueAt(StringId id, std::int32_t t) const;
  double ValueAt(std::string_view key, std::int32_t t) const;
  /// Value at the set's current time.
  double Value(StringId id) const { return ValueAt(id, current_time_); }
  /// Value with the bounds; false for an unknown variable.
  bool ValueAndBounds(StringId id, std::int32_t t, double* value, double* minimum, double* maximum) const;
  void ClearKeys(StringId id);

  /// Over all visible variables: the nearest key after (before) the current time.
  std::optional<std::int32_t> NextKeyTime() const;
  std::optional<std::int32_t> PreviousKeyTime() const;

  void CommitAll();
  void RevertAll();
  void RemoveAll();

  std::int32_t CurrentTime() const { return current_time_; }
  void SetCurrentTime(std::int32_t t) { current_time_ = t; }
  bool Edited() const { return edited_; }
  StringId CurrentVariable() const { return current_; }
  /// Makes `id` the current variable; false (nothing changes) for an unknown id or a hidden kind, which is
  /// never selected.
  bool SetCurrentVariable(StringId id);

  /// Writes the set record and every variable record; false on the first failed write.
  bool Save(std::FILE* file) const;
  /// Reads a set from `file`, matching records to declared variables by key name; undeclared records are
  /// read and dropped; ends with CommitAll. False when the set record cannot be read; damaged variable
  /// records are skipped and loading goes on.
  bool Load(std::FILE* file);

 private:
  std::vector<Variable> vars_;
  std::int32_t current_time_ = 0;
  bool edited_ = false;
  StringId current_ = 0;
};

/// Sizes of the file records.
inline constexpr std::size_t kSetRecordSize = 8;
inline constexpr std::size_t kVariableHeaderSize = 368;
inline constexpr std::size_t kKeyRecordSize = 16;

}  // namespace corvex

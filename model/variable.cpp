#include "model/variable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>

#include "app/global_settings.h"
#include "model/record_io.h"

namespace corvex {

namespace {

constexpr std::size_t kMaxNameLength = 255;

struct SetRecord {
  std::uint32_t size;
  std::uint32_t variable_count;
};
static_assert(offsetof(SetRecord, size) == 0);
static_assert(offsetof(SetRecord, variable_count) == 4);
static_assert(sizeof(SetRecord) == kSetRecordSize);

struct VariableHeaderRecord {
  std::uint32_t size;
  std::uint32_t key_count;
  double minimum;
  double maximum;
  double value;
  char key[256];
  std::int32_t kind;
  unsigned char reserved1[8];
  std::int32_t id;
  unsigned char reserved2[64];
};
static_assert(offsetof(VariableHeaderRecord, size) == 0);
static_assert(offsetof(VariableHeaderRecord, key_count) == 4);
static_assert(offsetof(VariableHeaderRecord, minimum) == 8);
static_assert(offsetof(VariableHeaderRecord, maximum) == 16);
static_assert(offsetof(VariableHeaderRecord, value) == 24);
static_assert(offsetof(VariableHeaderRecord, key) == 32);
static_assert(offsetof(VariableHeaderRecord, kind) == 288);
static_assert(offsetof(VariableHeaderRecord, reserved1) == 292);
static_assert(offsetof(VariableHeaderRecord, id) == 300);
static_assert(offsetof(VariableHeaderRecord, reserved2) == 304);
static_assert(sizeof(VariableHeaderRecord) == kVariableHeaderSize);
static_assert(sizeof(VariableHeaderRecord::key) > kMaxNameLength);

struct KeyRecord {
  std::int32_t time;
  std::uint32_t reserved;
  double value;
};
static_assert(offsetof(KeyRecord, time) == 0);
static_assert(offsetof(KeyRecord, reserved) == 4);
static_assert(offsetof(KeyRecord, value) == 8);
static_assert(sizeof(KeyRecord) == kKeyRecordSize);

std::string CutName(std::string_view text) {
  return std::string(text.substr(0, kMaxNameLength));
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EarlierThan(const KeyFrame& key, std::int32_t t) {
  return key.time < t;
}
bool LaterThan(std::int32_t t, const KeyFrame& key) {
  return t < key.time;
}

// What SetKey growth leaves after inserting `count` keys one by one: the first step of 100 that still has a
// free entry.
std::size_t GrownCapacity(std::size_t count) {
  return (count / kKeyGrowth + 1) * kKeyGrowth;
}

}  // namespace

bool KeyNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Variable

Variable::Variable(const VariableDecl& decl)
    : key_(CutName(decl.key ? decl.key : "")),
      id_(decl.id),
      minimum_(decl.minimum),
      maximum_(decl.maximum),
      default_(decl.value),
      kind_(decl.kind),
      colour1_(decl.colour1),
      colour2_(decl.colour2) {
  const std::string& text = Text(id_);
  name_ = text.empty() ? key_ : CutName(text);
}

void Variable::SetLook(std::int32_t colour1, std::int32_t colour2, std::int32_t kind) {
  colour1_ = colour1;
  colour2_ = colour2;
  kind_ = kind;
}

void Variable::SetBounds(double minimum, double maximum, double value) {
  minimum_ = minimum;
  maximum_ = maximum;
  default_ = value;
}

int Variable::Lookup(std::int32_t t, bool* exact) const {
  // upper_bound finds the first key after t; the one before it is the last key at or before t.
  const auto after = std::upper_bound(keys_.begin(), keys_.end(), t, LaterThan);
  const int index = after == keys_.begin() ? 0 : static_cast<int>(after - keys_.begin()) - 1;
  if (exact) *exact = !keys_.empty() && keys_[static_cast<std::size_t>(index)].time == t;
  return index;
}

double Variable::ValueAt(std::int32_t t) const {
  double result;
  const auto after = std::upper_bound(keys_.begin(), keys_.end(), t, LaterThan);
  if (keys_.empty()) {
    result = default_;
  } else if (after == keys_.begin()) {
    result = keys_.front().value;
  } else if (after == keys_.end() || std::prev(after)->time == t) {
    result = std::prev(after)->value;
  } else {
    const KeyFrame& a = *std::prev(after);
    const KeyFrame& b = *after;
    // Extended precision, and time differences that cannot overflow 32 bits at the ends of the range.
    const long double ti = a.time, tj = b.time, tt = t;
    result = static_cast<double>(((tt - ti) * b.value + (tj - tt) * a.value) / (tj - ti));
    // Between two infinite keys of opposite signs there is no value; the earlier key holds, then is clamped.
    if (std::isnan(result)) result = a.value;
  }
  if (result > maximum_) {
    result = maximum_;
  } else if (result < minimum_) {
    result = minimum_;
  }
  return result;
}

bool Variable::SetKey(std::int32_t t, double value) {
  // Grow before looking, even for a replacement, so there is always a free entry for the next insertion
  // during a drag.
  if (keys_.size() + 1 >= keys_.capacity()) {
    if (keys_.capacity() > static_cast<std::size_t>(INT_MAX) - kKeyGrowth) return false;
    try {
      keys_.reserve(keys_.capacity() + kKeyGrowth);
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
  }
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), t, EarlierThan);
  if (at != keys_.end() && at->time == t) {
    // Only the first change after a commit remembers the value to go back to.
    if (at->state == 0) {
      at->committed = at->value;
      at->state = 1;
    }
    at->value = value;
  } else {
    keys_.insert(at, KeyFrame{t, value, value, 2});
  }
  pending_ = true;
  return true;
}

void Variable::ChangeKeyValue(int index, double value, bool recorded) {
  if (index < 0 || index >= KeyCount()) return;
  KeyFrame& key = keys_[static_cast<std::size_t>(index)];
  if (recorded) {
    // As SetKey on an existing key: only the first change after a commit remembers the value to go back to.
    if (key.state == 0) {
      key.committed = key.value;
      key.state = 1;
    }
    pending_ = true;
  }
  key.value = value;
}

bool Variable::HasKeyAt(std::int32_t t) const {
  bool exact = false;
  Lookup(t, &exact);
  return exact;
}

void Variable::DeleteKeyAt(std::int32_t t) {
  bool exact = false;
  const int i = Lookup(t, &exact);
  if (exact) keys_.erase(keys_.begin() + i);
}

void Variable::DeletePreviousValues(std::int32_t t) {
  bool exact = false;
  const int i = Lookup(t, &exact);
  if (exact && i > 0) keys_.erase(keys_.begin(), keys_.begin() + i);
}

void Variable::DeleteFollowingValues(std::int32_t t) {
  bool exact = false;
  const int i = Lookup(t, &exact);
  if (exact) keys_.erase(keys_.begin() + i + 1, keys_.end());
}

std::optional<std::int32_t> Variable::NextKeyTime(std::int32_t t) const {
  // Searching for "after t" rather than "at t + 1" keeps INT32_MAX from overflowing.
  const auto after = std::upper_bound(keys_.begin(), keys_.end(), t, LaterThan);
  if (after == keys_.end()) return std::nullopt;
  return after->time;
}

std::optional<std::int32_t> Variable::PreviousKeyTime(std::int32_t t) const {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), t, EarlierThan);
  if (at == keys_.begin()) return std::nullopt;
  return std::prev(at)->time;
}

void Variable::UseValueStartToEnd(std::int32_t t) {
  const double value = ValueAt(t);
  keys_.clear();
  SetKey(t, value);
}

void Variable::ClearKeys() {
  keys_.clear();
}

void Variable::ReplaceKeys(const Variable& other) {
  if (&other == this) return;
  if (other.keys_.size() <= keys_.capacity()) {
    keys_.assign(other.keys_.begin(), other.keys_.end());
    return;
  }
  std::vector<KeyFrame> copy;
  try {
    copy.reserve(std::max(other.keys_.capacity(), GrownCapacity(other.keys_.size())));
  } catch (const std::bad_alloc&) {
    return;  // the old keys stay, as when SetKey cannot grow
  }
  copy.assign(other.keys_.begin(), other.keys_.end());
  keys_.swap(copy);
}

void Variable::TakeKeys(Variable&& other) {
  // Reuse our own array when it is big enough so the capacity never shrinks; otherwise the other array
  // is larger anyway and can be taken without copying.
  if (other.keys_.size() <= keys_.capacity()) {
    keys_.assign(other.keys_.begin(), other.keys_.end());
  } else {
    keys_.swap(other.keys_);
  }
}

void Variable::Commit() {
  for (KeyFrame& key : keys_) {
    key.committed = key.value;
    key.state = 0;
  }
  pending_ = false;
}

void Variable::Revert() {
  for (KeyFrame& key : keys_) {
    if (key.state == 1) {
      key.value = key.committed;
      key.state = 0;
    }
  }
  keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [](const KeyFrame& key) { return key.state == 2; }),
              keys_.end());
  pending_ = false;
}

// ---------------------------------------------------------------------------------------------------------------
// VariableSet

bool VariableSet::Declare(const VariableDecl& decl) {
  const std::string key = CutName(decl.key ? decl.key : "");
  const int index = Find(key);
  if (index >= 0) {
    vars_[static_cast<std::size_t>(index)].SetLook(decl.colour1, decl.colour2, decl.kind);
  } else {
    if (Count() >= kMaxVariables) return false;
    vars_.emplace_back(decl);
  }
  if (!IsHiddenKind(decl.kind)) current_ = decl.id;
  return true;
}

void VariableSet::DeclareAll(const VariableDecl* table, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Declare(table[i]);
}

int VariableSet::Find(std::string_view key) const {
  for (std::size_t i = 0; i < vars_.size(); ++i) {
    if (KeyNamesEqual(vars_[i].Key(), key)) return static_cast<int>(i);
  }
  return -1;
}

int VariableSet::FindById(StringId id) const {
  for (std::size_t i = 0; i < vars_.size(); ++i) {
    if (vars_[i].Id() == id) return static_cast<int>(i);
  }
  return -1;
}

Variable* VariableSet::ById(StringId id) {
  const int index = FindById(id);
  return index < 0 ? nullptr : &At(index);
}

const Variable* VariableSet::ById(StringId id) const {
  const int index = FindById(id);
  return index < 0 ? nullptr : &At(index);
}

Variable* VariableSet::ByKey(std::string_view key) {
  const int index = Find(key);
  return index < 0 ? nullptr : &At(index);
}

bool VariableSet::SetKey(StringId id, std::int32_t t, double value) {
  Variable* var = ById(id);
  if (!var) return false;
  edited_ = true;
  current_ = var->Id();
  return var->SetKey(t, value);
}

bool VariableSet::SetKey(std::string_view key, std::int32_t t, double value) {
  Variable* var = ByKey(key);
  if (!var) return false;
  edited_ = true;
  current_ = var->Id();
  return var->SetKey(t, value);
}

bool VariableSet::SetCurrentVariable(StringId id) {
  const Variable* var = ById(id);
  if (!var || IsHiddenKind(var->Kind())) return false;
  current_ = id;
  return true;
}

double VariableSet::ValueAt(StringId id, std::int32_t t) const {
  const Variable* var = ById(id);
  return var ? var->ValueAt(t) : 0.0;
}

double VariableSet::ValueAt(std::string_view key, std::int32_t t) const {
  const int index = Find(key);
  return index < 0 ? 0.0 : At(index).ValueAt(t);
}

bool VariableSet::ValueAndBounds(StringId id, std::int32_t t, double* value, double* minimum, double* maximum) const {
  const Variable* var = ById(id);
  if (!var) return false;
  if (value) *value = var->ValueAt(t);
  if (minimum) *minimum = var->Minimum();
  if (maximum) *maximum = var->Maximum();
  return true;
}

void VariableSet::ClearKeys(StringId id) {
  if (Variable* var = ById(id)) var->ClearKeys();
}

std::optional<std::int32_t> VariableSet::NextKeyTime() const {
  std::optional<std::int32_t> best;
  for (const Variable& var : vars_) {
    if (IsHiddenKind(var.Kind())) continue;
    const auto next = var.NextKeyTime(current_time_);
    if (next && (!best || *next < *best)) best = next;
  }
  return best;
}

std::optional<std::int32_t> VariableSet::PreviousKeyTime() const {
  std::optional<std::int32_t> best;
  for (const Variable& var : vars_) {
    if (IsHiddenKind(var.Kind())) continue;
    const auto previous = var.PreviousKeyTime(current_time_);
    if (previous && (!best || *previous > *best)) best = previous;
  }
  return best;
}

void VariableSet::CommitAll() {
  for (Variable& var : vars_) var.Commit();
  edited_ = false;
}

void VariableSet::RevertAll() {
  for (Variable& var : vars_) var.Revert();
  edited_ = false;
}

void VariableSet::RemoveAll() {
  vars_.clear();
  current_ = 0;
}

bool VariableSet::Save(std::FILE* file) const {
  SetRecord set{};
  set.variable_count = static_cast<std::uint32_t>(vars_.size());
  if (!WriteRecord(file, &set, sizeof set)) return false;
  for (const Variable& var : vars_) {
    VariableHeaderRecord header{};
    header.key_count = static_cast<std::uint32_t>(var.keys_.size());
    header.minimum = var.minimum_;
    header.maximum = var.maximum_;
    header.value = var.default_;
    std::memcpy(header.key, var.key_.data(), std::min(var.key_.size(), kMaxNameLength));
    header.kind = var.kind_;
    header.id = var.id_;
    if (!WriteRecord(file, &header, sizeof header)) return false;
    for (const KeyFrame& key : var.keys_) {
      const KeyRecord record{key.time, 0, key.value};
      if (!WriteBytes(file, &record, sizeof record)) return false;
    }
  }
  return true;
}

bool VariableSet::Load(std::FILE* file) {
  SetRecord set{};
  std::uint32_t set_length = 0;
  const RecordStatus set_status = ReadRecord(file, &set, sizeof set, &set_length);
  // A set record of 4 to 8 bytes is taken: a writer may leave out the count (or part of it), which then is
  // 0 (or as much of it as is there).
  if (set_status != RecordStatus::kOk && !(set_status == RecordStatus::kTooShort && set_length == 4)) return false;

  // Counts from the file are only limits: every loop below also ends at the end of the file, and room is
  // made in advance only for keys that the bytes left can really hold.
  bool at_end = false;
  for (std::uint32_t n = 0; n < set.variable_count && !at_end; ++n) {
    VariableHeaderRecord header{};
    std::uint32_t length = 0;
    switch (ReadRecord(file, &header, sizeof header, &length)) {
      case RecordStatus::kOk: break;
      case RecordStatus::kShortRead: at_end = true; continue;
      case RecordStatus::kTooShort: continue;  // a bare size field: nothing to skip
      case RecordStatus::kTooLong: {
        // A header from a newer writer: its key count is still where we expect it, so the whole record
        // can be stepped over.
        std::uint32_t key_count = 0;
        at_end = !ReadBytes(file, &key_count, sizeof key_count) || !SkipBytes(file, length - 8ull) ||
                 !SkipBytes(file, std::uint64_t{key_count} * kKeyRecordSize);
        continue;
      }
    }

    Variable loaded;
    const long long left = BytesLeft(file);
    if (left >= 0 && header.key_count <= static_cast<unsigned long long>(left) / kKeyRecordSize) {
      // The file really holds that many keys, so room for them can be made at once.
      try {
        loaded.keys_.reserve(GrownCapacity(header.key_count));
      } catch (const std::bad_alloc&) {
        // Let SetKey grow step by step instead.
      }
    }
    for (std::uint32_t k = 0; k < header.key_count; ++k) {
      KeyRecord record{};
      if (!ReadBytes(file, &record, sizeof record)) {
        at_end = true;
        break;
      }
      // A value beyond the range is kept and clamped when evaluated, infinity too; only NaN, which would
      // poison every evaluation around it, is dropped like an unreadable record.
      if (std::isnan(record.value)) continue;
      // A key that finds no room is dropped, but its record is consumed so the next one stays in step.
      loaded.SetKey(record.time, record.value);
    }

    const void* nul = std::memchr(header.key, 0, sizeof header.key);
    const std::size_t name_length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - header.key) : sizeof header.key;
    if (Variable* own = ByKey(std::string_view(header.key, name_length))) own->TakeKeys(std::move(loaded));
  }

  CommitAll();
  // What was read is kept, but a set the file ends inside was not read whole.
  return !at_end;
}

std::vector<std::string> VariableInfoLines(const Variable& v) {
  auto line = [](const char* label, double value) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s = %01.3f", label, value);
    return std::string(buf);
  };
  std::vector<std::string> lines{line("Minimum", v.Minimum()), line("Maximum", v.Maximum()),
                                 line("Default", v.Default())};
  char count[64];
  std::snprintf(count, sizeof count, "%s = %01d", "Current Count", v.KeyCount());
  lines.emplace_back(count);
  if (v.KeyCount() > 0) {
    lines.push_back(line("Lowest Entry Time", v.KeyAt(0).time / 1000.0));
    lines.push_back(line("Highest Entry Time", v.KeyAt(v.KeyCount() - 1).time / 1000.0));
  }
  return lines;
}

}  // namespace corvex

#include "model/variable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/global_settings.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

// The variables a media clip declares, in its order.
constexpr VariableDecl kClipVariables[] = {
    {"IDS_SRC_RECT", 422, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_SRC_L", 45, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_SRC_T", 46, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_SRC_R", 47, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_SRC_B", 48, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_DST_RECT", 423, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_DST_L", 49, -20, 20, 0, -1, -1, kVarOrdinary},
    {"IDS_DST_T", 50, -20, 20, 0, -1, -1, kVarOrdinary},
    {"IDS_DST_R", 51, -20, 20, 1, -1, -1, kVarOrdinary},
    {"IDS_DST_B", 52, -20, 20, 1, -1, -1, kVarOrdinary},
    {"IDS_CLIP_VARS", 425, 0, 0, 0, -1, -1, kVarHeading},
    {"IDS_CLIPTIMEMAPPER", 231, 0, 1, 0, -1, -1, kVarOrdinary},
    {"IDS_START_OPACITY", 554, -1, 1, 1, -1, -1, kVarOrdinary},
};

VariableDecl Decl(const char* key, StringId id, double minimum, double maximum, double value,
                  std::int32_t kind = kVarOrdinary) {
  return {key, id, minimum, maximum, value, kNoVarColour, kNoVarColour, kind};
}

struct TimedValue {
  std::int32_t time;
  double value;
};

Variable WithKeys(const VariableDecl& decl, const std::vector<TimedValue>& keys) {
  Variable v(decl);
  for (const TimedValue& k : keys) EXPECT_TRUE(v.SetKey(k.time, k.value));
  return v;
}

std::vector<std::int32_t> Times(const Variable& v) {
  std::vector<std::int32_t> times;
  for (int i = 0; i < v.KeyCount(); ++i) times.push_back(v.KeyAt(i).time);
  return times;
}

std::vector<double> Values(const Variable& v) {
  std::vector<double> values;
  for (int i = 0; i < v.KeyCount(); ++i) values.push_back(v.KeyAt(i).value);
  return values;
}

bool StrictlyIncreasing(const Variable& v) {
  for (int i = 1; i < v.KeyCount(); ++i) {
    if (v.KeyAt(i - 1).time >= v.KeyAt(i).time) return false;
  }
  return true;
}

// Little-endian record bytes, built field by field so the tests do not share the reader's structs.
class Bytes {
 public:
  Bytes& Raw(const void* data, std::size_t size) {
    text_.append(static_cast<const char*>(data), size);
    return *this;
  }
  Bytes& U32(std::uint32_t v) { return Raw(&v, sizeof v); }
  Bytes& I32(std::int32_t v) { return Raw(&v, sizeof v); }
  Bytes& F64(double v) { return Raw(&v, sizeof v); }
  Bytes& Fill(std::size_t count, char c = 0) {
    text_.append(count, c);
    return *this;
  }
  Bytes& Append(const std::string& more) {
    text_ += more;
    return *this;
  }

  /// A set record whose size field says `size`; only as many count bytes as the size covers are written.
  Bytes& SetRecord(std::uint32_t count, std::uint32_t size = 8) {
    U32(size);
    const std::string c(reinterpret_cast<const char*>(&count), 4);
    text_ += c.substr(0, size > 4 ? std::min<std::size_t>(size - 4, 4) : 0);
    if (size > 8) Fill(size - 8);
    return *this;
  }

  /// A variable header whose size field says `size`: cut short (never below the size field itself) or
  /// padded with non-zero bytes that a reader must step over.
  Bytes& Header(const std::string& key, std::uint32_t key_count, std::uint32_t size = 368, double minimum = 0,
                double maximum = 1, double value = 0, std::int32_t kind = 0, StringId id = 0) {
    Bytes h;
    h.U32(size).U32(key_count).F64(minimum).F64(maximum).F64(value);
    h.Raw(key.data(), std::min<std::size_t>(key.size(), 256)).Fill(256 - std::min<std::size_t>(key.size(), 256));
    h.I32(kind).Fill(8).I32(id).Fill(64);
    std::string full = h.Str();
    if (size < full.size()) full.resize(std::max<std::size_t>(size, 4));
    if (size > full.size()) full.append(size - full.size(), '\xAB');
    text_ += full;
    return *this;
  }

  Bytes& Key(std::int32_t time, double value, std::uint32_t reserved = 0) { return I32(time).U32(reserved).F64(value); }

  const std::string& Str() const { return text_; }

 private:
  std::string text_;
};

template <class T>
T FieldAt(const std::string& bytes, std::size_t offset) {
  T value{};
  EXPECT_LE(offset + sizeof value, bytes.size());
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

/// Where the bytes of a load come from: a real file, a memory stream, or a pipe whose size is unknown.
enum class Source { kFile, kMemory, kPipe };

class ReadStream {
 public:
  ReadStream(const std::string& bytes, Source source) : bytes_(bytes) {
    switch (source) {
      case Source::kFile:
        file_ = std::tmpfile();
        if (file_ && !bytes_.empty()) std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
        if (file_) std::rewind(file_);
        break;
      case Source::kMemory: file_ = fmemopen(bytes_.data(), bytes_.size(), "rb"); break;
      case Source::kPipe: {
        int fds[2];
        if (::pipe(fds) != 0) break;
        // Small enough for the pipe's buffer, so one write before reading cannot block.
        EXPECT_LT(bytes_.size(), 60000u);
        EXPECT_EQ(::write(fds[1], bytes_.data(), bytes_.size()), static_cast<ssize_t>(bytes_.size()));
        ::close(fds[1]);
        file_ = ::fdopen(fds[0], "rb");
        break;
      }
    }
    EXPECT_NE(file_, nullptr);
  }
  ~ReadStream() {
    if (file_) std::fclose(file_);
  }
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::string bytes_;
  std::FILE* file_ = nullptr;
};

bool LoadFrom(VariableSet& set, const std::string& bytes, Source source = Source::kFile) {
  ReadStream in(bytes, source);
  return in.get() && set.Load(in.get());
}

std::string SaveToBytes(const VariableSet& set) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (!file) return {};
  EXPECT_TRUE(set.Save(file));
  std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

VariableSet ClipSet() {
  VariableSet set;
  set.DeclareAll(kClipVariables);
  return set;
}

// Every test gets its own string table so display names do not depend on the user's settings.
class VariableTest : public testing::Test {
 protected:
  test::TestEnv env_;
};
using VariableSetTest = VariableTest;
using VariableFileTest = VariableTest;

// ---------------------------------------------------------------------------------------------------------------
// Names and construction

TEST(KeyNames, OnlyAsciiLettersIgnoreCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"IDS_SRC_L", "ids_src_l", true},
      {"IDS_SRC_L", "IDS_SRC_L", true},
      {"", "", true},
      {"AzZa", "aZzA", true},
      {"IDS_SRC_L", "IDS_SRC_LX", false},
      {"IDS_SRC_L", "IDS_SRC_", false},
      {"[", "{", false},
      {"@", "`", false},
      {"\xC4", "\xE4", false},
      {"A1", "a2", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyNamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(KeyNamesEqual(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST_F(VariableTest, DisplayNameComesFromStringTableOrKeyCutTo255) {
  env_.Settings().Strings().Set(7, std::string(300, 'n'));
  const std::string long_key(300, 'k');
  struct Case {
    std::string key;
    StringId id;
    std::string key_after;
    std::string name;
  } cases[] = {
      {"IDS_SRC_L", 45, "IDS_SRC_L", "Source Left Edge"},
      {"IDS_NO_TEXT", 6, "IDS_NO_TEXT", "IDS_NO_TEXT"},
      {"IDS_OUTSIDE", 5000, "IDS_OUTSIDE", "IDS_OUTSIDE"},
      {"IDS_LONG_TEXT", 7, "IDS_LONG_TEXT", std::string(255, 'n')},
      {long_key, 6, std::string(255, 'k'), std::string(255, 'k')},
  };
  for (const Case& c : cases) {
    const Variable v(Decl(c.key.c_str(), c.id, 0, 1, 0.5));
    EXPECT_EQ(v.Key(), c.key_after) << c.key;
    EXPECT_EQ(v.DisplayName(), c.name) << c.key;
    EXPECT_EQ(v.Id(), c.id);
  }
}

TEST_F(VariableTest, ConstructionKeepsDeclarationAndFreshVariableHasPanelLook) {
  const Variable declared({"IDS_COLOR_FG_R", 399, 0, 1, 1, 0x0000FF, -1, kVarOrdinary});
  EXPECT_EQ(declared.Minimum(), 0);
  EXPECT_EQ(declared.Maximum(), 1);
  EXPECT_EQ(declared.Default(), 1);
  EXPECT_EQ(declared.Colour1(), 0x0000FF);
  EXPECT_EQ(declared.Colour2(), -1);
  EXPECT_EQ(declared.KeyCount(), 0);
  EXPECT_FALSE(declared.Pending());

  const Variable fresh;
  EXPECT_EQ(fresh.Colour1(), 0);
  EXPECT_EQ(fresh.Colour2(), 0xC0C0C0);
  EXPECT_EQ(fresh.KeyCount(), 0);
  EXPECT_EQ(fresh.Capacity(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Evaluation

TEST_F(VariableTest, WithoutKeysTheDefaultIsClamped) {
  struct Case {
    double minimum, maximum, value, expected;
  } cases[] = {
      {0, 1, 0.5, 0.5}, {0, 1, 2, 1}, {0, 1, -3, 0}, {-20, 20, 1, 1}, {5, 500, 32, 32}, {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Variable v(Decl("V", 6, c.minimum, c.maximum, c.value));
    for (std::int32_t t : {INT32_MIN, -1, 0, 1000, INT32_MAX}) EXPECT_EQ(v.ValueAt(t), c.expected) << c.value;
  }
}

TEST_F(VariableTest, TwoKeysHoldOutsideAndInterpolateBetweenWhateverKeysComeBefore) {
  // Extra keys before 1000 ms hold 0.2 as well, so the value at 0 ms stays 0.2 while the number of keys
  // (and with it the path of the search) changes.
  for (int extra = 0; extra <= 40; ++extra) {
    Variable v = WithKeys(Decl("V", 6, 0, 1, 0.9), {{1000, 0.2}, {3000, 0.6}});
    for (int k = 0; k < extra; ++k) ASSERT_TRUE(v.SetKey(999 - k * 37, 0.2));
    const struct {
      std::int32_t t;
      double expected;
    } cases[] = {{0, 0.2}, {1000, 0.2}, {1500, 0.3}, {2000, 0.4}, {3000, 0.6}, {10000, 0.6}, {INT32_MAX, 0.6}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(v.ValueAt(c.t), c.expected) << "extra " << extra << " t " << c.t;
  }
}

TEST_F(VariableTest, OneKeyHoldsEverywhere) {
  const Variable v = WithKeys(Decl("V", 6, 0, 1, 0.9), {{5000, 0.3}});
  for (std::int32_t t : {INT32_MIN, 0, 4999, 5000, 5001, INT32_MAX}) EXPECT_EQ(v.ValueAt(t), 0.3) << t;
}

TEST_F(VariableTest, KeysAtTheEndsOfTimeInterpolateWithoutOverflow) {
  const Variable v = WithKeys(Decl("V", 6, -10, 10, 0), {{INT32_MIN, -1}, {INT32_MAX, 1}});
  EXPECT_EQ(v.ValueAt(INT32_MIN), -1);
  EXPECT_EQ(v.ValueAt(INT32_MAX), 1);
  EXPECT_NEAR(v.ValueAt(0), 0, 1e-9);
  EXPECT_NEAR(v.ValueAt(INT32_MAX / 2), 0.5, 1e-9);
}

TEST_F(VariableTest, ValuesOutsideTheBoundsAreStoredButEvaluateClamped) {
  struct Case {
    std::vector<TimedValue> keys;
    std::int32_t t;
    double expected;
  } cases[] = {
      {{{1000, 5}}, 1000, 1},            // key beyond the maximum
      {{{1000, -5}}, 0, 0},              // key below the minimum, before the key
      {{{0, -1}, {1000, 3}}, 500, 1},    // interpolation reaches exactly the maximum
      {{{0, -1}, {1000, 3}}, 100, 0},    // interpolation below the minimum
      {{{0, -1}, {1000, 3}}, 300, 0.2},  // and in between it is untouched
      {{{0, 0.5}, {1000, 3}}, 5000, 1},  // held after the last key
  };
  for (const Case& c : cases) {
    const Variable v = WithKeys(Decl("V", 6, 0, 1, 0.5), c.keys);
    EXPECT_DOUBLE_EQ(v.ValueAt(c.t), c.expected) << c.t;
  }
  const Variable stored = WithKeys(Decl("V", 6, 0, 1, 0.5), {{1000, 5}});
  EXPECT_EQ(stored.KeyAt(0).value, 5);
}

// The value and lookup a plain walk over the keys gives.
struct Reference {
  int index;
  bool exact;
  double value;
  std::optional<std::int32_t> next, previous;
};

Reference LinearScan(const std::vector<TimedValue>& keys, std::int32_t t, double minimum, double maximum) {
  Reference r{0, false, 0, std::nullopt, std::nullopt};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].time <= t) r.index = static_cast<int>(i);
    if (keys[i].time > t && !r.next) r.next = keys[i].time;
    if (keys[i].time < t) r.previous = keys[i].time;
  }
  const TimedValue& a = keys[static_cast<std::size_t>(r.index)];
  r.exact = a.time == t;
  long double value = a.value;
  if (t > a.time && static_cast<std::size_t>(r.index) + 1 < keys.size()) {
    const TimedValue& b = keys[static_cast<std::size_t>(r.index) + 1];
    value = ((static_cast<long double>(t) - a.time) * b.value + (static_cast<long double>(b.time) - t) * a.value) /
            (static_cast<long double>(b.time) - a.time);
  }
  r.value = std::clamp(static_cast<double>(value), minimum, maximum);
  return r;
}

TEST_F(VariableTest, LookupValueAndNavigationAgreeWithLinearScanForEveryKeyCount) {
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<std::int32_t> gap(1, 50);
  std::uniform_real_distribution<double> value(-1.5, 1.5);
  for (int n = 1; n <= 300; ++n) {
    std::vector<TimedValue> keys;
    std::int32_t t = std::uniform_int_distribution<std::int32_t>(-5000, 5000)(rng);
    for (int i = 0; i < n; ++i) keys.push_back({t += gap(rng), value(rng)});
    // Inserted in random order: the variable has to sort them itself.
    std::vector<TimedValue> shuffled = keys;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    const Variable v = WithKeys(Decl("V", 6, -1, 1, 0), shuffled);
    ASSERT_EQ(v.KeyCount(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(v.KeyAt(i).time, keys[static_cast<std::size_t>(i)].time);

    std::vector<std::int32_t> queries = {INT32_MIN, INT32_MAX};
    for (const TimedValue& k : keys) queries.insert(queries.end(), {k.time - 1, k.time, k.time + 1});
    std::uniform_int_distribution<std::int32_t> anywhere(keys.front().time - 100, keys.back().time + 100);
    for (int i = 0; i < 50; ++i) queries.push_back(anywhere(rng));

    for (std::int32_t q : queries) {
      const Reference r = LinearScan(keys, q, -1, 1);
      bool exact = !r.exact;
      ASSERT_EQ(v.Lookup(q, &exact), r.index) << "n " << n << " t " << q;
      ASSERT_EQ(exact, r.exact) << "n " << n << " t " << q;
      ASSERT_EQ(v.HasKeyAt(q), r.exact) << "n " << n << " t " << q;
      ASSERT_DOUBLE_EQ(v.ValueAt(q), r.value) << "n " << n << " t " << q;
      ASSERT_EQ(v.NextKeyTime(q), r.next) << "n " << n << " t " << q;
      ASSERT_EQ(v.PreviousKeyTime(q), r.previous) << "n " << n << " t " << q;
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Editing

TEST_F(VariableTest, SettingAtAnExistingTimeReplacesWithoutAddingAKey) {
  for (std::int32_t t : {1000, 2000, 3000}) {  // first, middle and last key
    Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0.1}, {2000, 0.2}, {3000, 0.3}});
    v.Commit();
    ASSERT_TRUE(v.SetKey(t, 0.9));
    EXPECT_EQ(v.KeyCount(), 3) << t;
    EXPECT_EQ(Times(v), (std::vector<std::int32_t>{1000, 2000, 3000}));
    EXPECT_EQ(v.ValueAt(t), 0.9) << t;
    bool exact = false;
    const KeyFrame& key = v.KeyAt(v.Lookup(t, &exact));
    EXPECT_EQ(key.state, 1);
    EXPECT_EQ(key.committed, t / 10000.0);
    EXPECT_TRUE(v.Pending());
  }
}

TEST_F(VariableTest, KeysInsertedInAnyOrderEndUpStrictlyIncreasing) {
  const Variable v =
      WithKeys(Decl("V", 6, 0, 1, 0), {{3000, 0.3}, {1000, 0.1}, {2000, 0.2}, {1000, 0.15}, {-5, 0}, {3000, 0.35}});
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{-5, 1000, 2000, 3000}));
  EXPECT_EQ(Values(v), (std::vector<double>{0, 0.15, 0.2, 0.35}));
  for (int i = 0; i < v.KeyCount(); ++i) {
    EXPECT_EQ(v.KeyAt(i).state, 2);  // added since the last commit, however often changed
    EXPECT_EQ(v.KeyAt(i).committed, (std::vector<double>{0, 0.1, 0.2, 0.3})[static_cast<std::size_t>(i)]);
  }
}

TEST_F(VariableTest, CapacityGrowsInStepsOfHundredAndNeverShrinks) {
  const struct {
    int keys;
    int capacity;
  } cases[] = {{0, 0}, {1, 100}, {98, 100}, {99, 100}, {100, 200}, {199, 200}, {200, 300}, {250, 300}};
  for (const auto& c : cases) {
    Variable v(Decl("V", 6, 0, 1, 0));
    for (int i = 0; i < c.keys; ++i) ASSERT_TRUE(v.SetKey(i, 0.5));
    EXPECT_EQ(v.Capacity(), c.capacity) << c.keys;
    // Replacing the last value still keeps a free entry behind the keys.
    if (c.keys > 0) {
      ASSERT_TRUE(v.SetKey(c.keys - 1, 0.25));
      EXPECT_GT(v.Capacity(), v.KeyCount());
      EXPECT_EQ(v.Capacity() % kKeyGrowth, 0);
    }
  }
  Variable v(Decl("V", 6, 0, 1, 0));
  for (int i = 0; i < 250; ++i) ASSERT_TRUE(v.SetKey(i, 0.5));
  v.DeleteFollowingValues(10);
  v.DeleteKeyAt(5);
  v.Revert();
  v.ClearKeys();
  EXPECT_EQ(v.KeyCount(), 0);
  EXPECT_EQ(v.Capacity(), 300);
  v.ReplaceKeys(WithKeys(Decl("W", 6, 0, 1, 0), {{1, 0.5}}));
  EXPECT_EQ(v.Capacity(), 300);
}

TEST_F(VariableTest, DeletionsActOnlyAtAKeyTime) {
  using Op = void (Variable::*)(std::int32_t);
  const struct {
    const char* what;
    Op op;
    std::int32_t t;
    std::vector<std::int32_t> left;
  } cases[] = {
      {"delete", &Variable::DeleteKeyAt, 2000, {1000, 3000, 4000}},
      {"delete last", &Variable::DeleteKeyAt, 4000, {1000, 2000, 3000}},
      {"delete off key", &Variable::DeleteKeyAt, 2500, {1000, 2000, 3000, 4000}},
      {"previous", &Variable::DeletePreviousValues, 3000, {3000, 4000}},
      {"previous at first", &Variable::DeletePreviousValues, 1000, {1000, 2000, 3000, 4000}},
      {"previous off key", &Variable::DeletePreviousValues, 2500, {1000, 2000, 3000, 4000}},
      {"previous after last", &Variable::DeletePreviousValues, 9000, {1000, 2000, 3000, 4000}},
      {"following", &Variable::DeleteFollowingValues, 2000, {1000, 2000}},
      {"following at last", &Variable::DeleteFollowingValues, 4000, {1000, 2000, 3000, 4000}},
      {"following off key", &Variable::DeleteFollowingValues, 2500, {1000, 2000, 3000, 4000}},
      {"following before first", &Variable::DeleteFollowingValues, 0, {1000, 2000, 3000, 4000}},
  };
  for (const auto& c : cases) {
    Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0.1}, {2000, 0.2}, {3000, 0.3}, {4000, 0.4}});
    (v.*c.op)(c.t);
    EXPECT_EQ(Times(v), c.left) << c.what;
    EXPECT_TRUE(StrictlyIncreasing(v));
  }
  Variable empty(Decl("V", 6, 0, 1, 0));
  empty.DeleteKeyAt(0);
  empty.DeletePreviousValues(0);
  empty.DeleteFollowingValues(0);
  EXPECT_EQ(empty.KeyCount(), 0);
}

TEST_F(VariableTest, NextAndPreviousKeyAreStrictlyAfterAndBefore) {
  const Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0}, {2000, 0}, {3000, 0}});
  const struct {
    std::int32_t t;
    std::optional<std::int32_t> next, previous;
  } cases[] = {
      {INT32_MIN, 1000, std::nullopt}, {0, 1000, std::nullopt},         {1000, 2000, std::nullopt}, {1500, 2000, 1000},
      {3000, std::nullopt, 2000},      {INT32_MAX, std::nullopt, 3000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(v.NextKeyTime(c.t), c.next) << c.t;
    EXPECT_EQ(v.PreviousKeyTime(c.t), c.previous) << c.t;
  }
  const Variable ends = WithKeys(Decl("V", 6, 0, 1, 0), {{INT32_MIN, 0}, {INT32_MAX, 0}});
  EXPECT_EQ(ends.NextKeyTime(INT32_MAX), std::nullopt);
  EXPECT_EQ(ends.PreviousKeyTime(INT32_MIN), std::nullopt);
  EXPECT_EQ(ends.NextKeyTime(INT32_MIN), INT32_MAX);
  EXPECT_EQ(Variable().NextKeyTime(0), std::nullopt);
  EXPECT_EQ(Variable().PreviousKeyTime(0), std::nullopt);
}

TEST_F(VariableTest, UseValueStartToEndLeavesOneKeyWithTheValueAtThatTime) {
  const struct {
    std::vector<TimedValue> keys;
    std::int32_t t;
    double value;
  } cases[] = {
      {{{1000, 0.2}, {3000, 0.6}}, 2000, 0.4},  // interpolated between two keys
      {{{1000, 0.2}, {3000, 0.6}}, 0, 0.2},
      {{{1000, 0.2}, {3000, 0.6}}, 3000, 0.6},
      {{{1000, 0.2}, {3000, 0.6}}, 9000, 0.6},
      {{}, 500, 0.7},        // the default
      {{{0, 5}}, 500, 1.0},  // what is seen, clamped
  };
  for (const auto& c : cases) {
    Variable v = WithKeys(Decl("V", 6, 0, 1, 0.7), c.keys);
    v.UseValueStartToEnd(c.t);
    ASSERT_EQ(v.KeyCount(), 1) << c.t;
    EXPECT_EQ(v.KeyAt(0).time, c.t);
    EXPECT_DOUBLE_EQ(v.KeyAt(0).value, c.value) << c.t;
    for (std::int32_t t : {INT32_MIN, 0, 2000, INT32_MAX}) EXPECT_DOUBLE_EQ(v.ValueAt(t), c.value);
  }
}

TEST_F(VariableTest, RevertRestoresChangedKeysAndRemovesAddedOnes) {
  Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0.2}, {3000, 0.6}});
  v.Commit();
  EXPECT_FALSE(v.Pending());
  ASSERT_TRUE(v.SetKey(1000, 0.9));
  ASSERT_TRUE(v.SetKey(1000, 0.95));  // a second change must not overwrite the remembered value
  ASSERT_TRUE(v.SetKey(2000, 0.5));
  ASSERT_TRUE(v.SetKey(4000, 0.7));
  ASSERT_TRUE(v.SetKey(4000, 0.75));
  EXPECT_TRUE(v.Pending());
  EXPECT_EQ((std::vector<int>{v.KeyAt(0).state, v.KeyAt(1).state, v.KeyAt(2).state, v.KeyAt(3).state}),
            (std::vector<int>{1, 2, 0, 2}));
  EXPECT_EQ(v.KeyAt(0).committed, 0.2);

  v.Revert();
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{1000, 3000}));
  EXPECT_EQ(Values(v), (std::vector<double>{0.2, 0.6}));
  for (int i = 0; i < v.KeyCount(); ++i) EXPECT_EQ(v.KeyAt(i).state, 0);
  EXPECT_FALSE(v.Pending());
}

TEST_F(VariableTest, DeletedKeysAreNotBroughtBackByRevert) {
  Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0.2}, {2000, 0.4}, {3000, 0.6}});
  v.Commit();
  v.DeleteKeyAt(3000);
  v.Revert();
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{1000, 2000}));
  v.DeletePreviousValues(2000);
  v.Revert();
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{2000}));
}

TEST_F(VariableTest, CommitMakesCurrentValuesTheOnesToGoBackTo) {
  Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1000, 0.2}});
  v.Commit();
  ASSERT_TRUE(v.SetKey(1000, 0.3));
  ASSERT_TRUE(v.SetKey(2000, 0.4));
  v.Commit();
  for (int i = 0; i < v.KeyCount(); ++i) {
    EXPECT_EQ(v.KeyAt(i).state, 0);
    EXPECT_EQ(v.KeyAt(i).committed, v.KeyAt(i).value);
  }
  v.Revert();
  EXPECT_EQ(Values(v), (std::vector<double>{0.3, 0.4}));
}

TEST_F(VariableTest, ReplaceKeysTakesTheOtherKeys) {
  Variable v = WithKeys(Decl("V", 6, 0, 1, 0), {{1, 0.1}, {2, 0.2}});
  const Variable other = WithKeys(Decl("W", 6, 0, 1, 0), {{10, 0.5}, {20, 0.6}, {30, 0.7}});
  v.ReplaceKeys(other);
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{10, 20, 30}));
  EXPECT_EQ(Values(v), (std::vector<double>{0.5, 0.6, 0.7}));
  v.ReplaceKeys(v);
  EXPECT_EQ(v.KeyCount(), 3);
  Variable grown(Decl("V", 6, 0, 1, 0));
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(grown.SetKey(i, 0));
  v.ReplaceKeys(grown);
  EXPECT_EQ(v.KeyCount(), 150);
  EXPECT_EQ(v.Capacity(), 200);
}

// ---------------------------------------------------------------------------------------------------------------
// The set

TEST_F(VariableSetTest, HoldsAtMost128Variables) {
  VariableSet set;
  std::vector<std::string> keys;
  for (int i = 0; i <= kMaxVariables; ++i) keys.push_back("V" + std::to_string(i));
  for (int i = 0; i < kMaxVariables; ++i) ASSERT_TRUE(set.Declare(Decl(keys[i].c_str(), 2000 + i, 0, 1, 0.5)));
  EXPECT_FALSE(set.Declare(Decl(keys[kMaxVariables].c_str(), 2000 + kMaxVariables, 0, 1, 0.5)));
  EXPECT_EQ(set.Count(), kMaxVariables);
  EXPECT_EQ(set.Find(keys[kMaxVariables]), -1);
  EXPECT_EQ(set.ValueAt(keys[kMaxVariables], 0), 0.0);
  EXPECT_FALSE(set.SetKey(keys[kMaxVariables], 0, 1));
  EXPECT_EQ(set.CurrentVariable(), 2000 + kMaxVariables - 1);
  // A full set still takes a new look for a variable it has.
  EXPECT_TRUE(set.Declare({"v5", 2005, 0, 1, 0.5, 0x00FF00, 0xFF0000, kVarSwitch}));
  EXPECT_EQ(set.At(5).Colour1(), 0x00FF00);
  EXPECT_EQ(set.At(5).Kind(), kVarSwitch);
  EXPECT_EQ(set.Count(), kMaxVariables);
}

TEST_F(VariableSetTest, RedeclaringChangesOnlyColoursAndKind) {
  VariableSet set = ClipSet();
  const int count = set.Count();
  ASSERT_TRUE(set.SetKey(45, 1000, 0.5));
  EXPECT_TRUE(set.Declare({"ids_src_l", 45, 5, 9, 7, 0x0000FF, 0x00FF00, kVarHidden}));
  EXPECT_EQ(set.Count(), count);
  const Variable& v = set.At(set.Find("IDS_SRC_L"));
  EXPECT_EQ(v.Key(), "IDS_SRC_L");
  EXPECT_EQ(v.DisplayName(), "Source Left Edge");
  EXPECT_EQ(v.Id(), 45);
  EXPECT_EQ(v.Minimum(), 0);
  EXPECT_EQ(v.Maximum(), 1);
  EXPECT_EQ(v.Default(), 0);
  EXPECT_EQ(v.Colour1(), 0x0000FF);
  EXPECT_EQ(v.Colour2(), 0x00FF00);
  EXPECT_EQ(v.Kind(), kVarHidden);
  EXPECT_EQ(v.KeyCount(), 1);
}

TEST_F(VariableSetTest, CurrentVariableFollowsVisibleDeclarationsAndKeying) {
  VariableSet set;
  EXPECT_EQ(set.CurrentVariable(), 0);
  const struct {
    const char* what;
    VariableDecl decl;
    StringId current;
  } steps[] = {
      {"heading", Decl("H", 422, 0, 0, 0, kVarHeading), 0},
      {"ordinary", Decl("A", 45, 0, 1, 0), 45},
      {"hidden", Decl("C", 46, 0, 1, 0, kVarHidden), 45},
      {"switch", Decl("S", 388, 0, 1, 0, kVarSwitch), 388},
      {"heading again", Decl("H2", 423, 0, 0, 0, kVarHeading), 388},
      {"redeclared visible", Decl("a", 45, 0, 1, 0), 45},
      {"redeclared hidden", Decl("s", 388, 0, 1, 0, kVarHidden), 45},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(set.Declare(s.decl));
    EXPECT_EQ(set.CurrentVariable(), s.current) << s.what;
  }
  ASSERT_TRUE(set.SetKey(46, 0, 0.5));  // keying makes even a hidden variable current
  EXPECT_EQ(set.CurrentVariable(), 46);
  ASSERT_TRUE(set.SetKey("h", 0, 0));
  EXPECT_EQ(set.CurrentVariable(), 422);
  EXPECT_FALSE(set.SetKey(999, 0, 0));
  EXPECT_EQ(set.CurrentVariable(), 422);
  set.RemoveAll();
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.CurrentVariable(), 0);
}

TEST_F(VariableSetTest, LookupsByNameAndIdAndUnknownVariables) {
  VariableSet set = ClipSet();
  ASSERT_TRUE(set.SetKey("ids_dst_l", 0, 30));
  EXPECT_EQ(set.Find("IDS_DST_L"), 6);
  EXPECT_EQ(set.Find("ids_dst_l"), 6);
  EXPECT_EQ(set.FindById(49), 6);
  EXPECT_EQ(set.ById(49), &set.At(6));
  EXPECT_EQ(std::as_const(set).ById(49), &set.At(6));
  EXPECT_EQ(set.ByKey("IDS_Dst_L"), &set.At(6));
  EXPECT_EQ(set.ValueAt(49, 0), 20);  // clamped to the declared maximum
  EXPECT_EQ(set.ValueAt("IDS_DST_L", 0), 20);
  EXPECT_EQ(set.ValueAt(51, 0), 1);  // no keys: the default

  double value = -1, minimum = -1, maximum = -1;
  EXPECT_TRUE(set.ValueAndBounds(49, 0, &value, &minimum, &maximum));
  EXPECT_EQ(value, 20);
  EXPECT_EQ(minimum, -20);
  EXPECT_EQ(maximum, 20);

  EXPECT_EQ(set.Find("IDS_NOPE"), -1);
  EXPECT_EQ(set.FindById(999), -1);
  EXPECT_EQ(set.ById(999), nullptr);
  EXPECT_EQ(set.ByKey("IDS_NOPE"), nullptr);
  EXPECT_EQ(set.ValueAt(999, 0), 0.0);
  EXPECT_EQ(set.ValueAt("IDS_NOPE", 0), 0.0);
  EXPECT_FALSE(set.ValueAndBounds(999, 0, &value, &minimum, &maximum));

  set.ClearKeys(49);
  set.ClearKeys(999);
  EXPECT_EQ(set.At(6).KeyCount(), 0);
  EXPECT_EQ(set.ValueAt(49, 0), 0);
}

TEST_F(VariableSetTest, ValueUsesTheCurrentTime) {
  VariableSet set = ClipSet();
  ASSERT_TRUE(set.SetKey(45, 1000, 0.2));
  ASSERT_TRUE(set.SetKey(45, 3000, 0.6));
  set.SetCurrentTime(2000);
  EXPECT_DOUBLE_EQ(set.Value(45), 0.4);
  EXPECT_EQ(set.Value(999), 0.0);
}

TEST_F(VariableSetTest, EditedFlagAndCommitRevertOverAllVariables) {
  VariableSet set = ClipSet();
  EXPECT_FALSE(set.Edited());
  EXPECT_FALSE(set.SetKey("IDS_NOPE", 0, 1));
  EXPECT_FALSE(set.Edited());
  ASSERT_TRUE(set.SetKey(45, 1000, 0.2));
  EXPECT_TRUE(set.Edited());
  set.CommitAll();
  EXPECT_FALSE(set.Edited());
  ASSERT_TRUE(set.SetKey(45, 1000, 0.9));
  ASSERT_TRUE(set.SetKey(46, 500, 0.3));
  ASSERT_TRUE(set.SetKey("IDS_DST_L", 500, 3));
  set.RevertAll();
  EXPECT_FALSE(set.Edited());
  EXPECT_EQ(Values(*set.ById(45)), std::vector<double>{0.2});
  EXPECT_EQ(set.ById(46)->KeyCount(), 0);
  EXPECT_EQ(set.ById(49)->KeyCount(), 0);
  for (int i = 0; i < set.Count(); ++i) EXPECT_FALSE(set.At(i).Pending());
}

TEST_F(VariableSetTest, NavigationSkipsHiddenKinds) {
  VariableSet set;
  set.Declare(Decl("H", 422, 0, 0, 0, kVarHeading));
  set.Declare(Decl("A", 45, 0, 1, 0));
  set.Declare(Decl("C", 46, 0, 1, 0, kVarHidden));
  set.Declare(Decl("S", 388, 0, 1, 0, kVarSwitch));
  for (std::int32_t t : {1000, 5000}) ASSERT_TRUE(set.SetKey(45, t, 0.5));
  for (std::int32_t t : {2000, 6000, -100}) ASSERT_TRUE(set.SetKey(46, t, 0.5));
  ASSERT_TRUE(set.SetKey(422, 2500, 0));
  ASSERT_TRUE(set.SetKey(388, 3000, 1));
  const struct {
    std::int32_t now;
    std::optional<std::int32_t> next, previous;
  } cases[] = {
      {-1000, 1000, std::nullopt}, {0, 1000, std::nullopt},    {1000, 3000, std::nullopt}, {1500, 3000, 1000},
      {3000, 5000, 1000},          {5500, std::nullopt, 5000}, {7000, std::nullopt, 5000},
  };
  for (const auto& c : cases) {
    set.SetCurrentTime(c.now);
    EXPECT_EQ(set.NextKeyTime(), c.next) << c.now;
    EXPECT_EQ(set.PreviousKeyTime(), c.previous) << c.now;
  }
  EXPECT_EQ(VariableSet().NextKeyTime(), std::nullopt);
}

// ---------------------------------------------------------------------------------------------------------------
// Files

TEST_F(VariableFileTest, SavedRecordsLayFieldsAtFixedOffsets) {
  VariableSet set = ClipSet();
  ASSERT_TRUE(set.SetKey(45, 1000, 0.25));
  ASSERT_TRUE(set.SetKey(45, -7, 0.5));
  const std::string bytes = SaveToBytes(set);
  ASSERT_EQ(bytes.size(), 8 + 13 * 368 + 2 * 16u);
  EXPECT_EQ(FieldAt<std::uint32_t>(bytes, 0), 8u);
  EXPECT_EQ(FieldAt<std::uint32_t>(bytes, 4), 13u);

  const struct {
    std::size_t at;
    const char* key;
    std::uint32_t keys;
    double minimum, maximum, value;
    std::int32_t kind, id;
  } headers[] = {
      {8, "IDS_SRC_RECT", 0, 0, 0, 0, 7, 422},
      {8 + 368, "IDS_SRC_L", 2, 0, 1, 0, 0, 45},
      {8 + 2 * 368 + 32, "IDS_SRC_T", 0, 0, 1, 0, 0, 46},
      {8 + 12 * 368 + 32, "IDS_START_OPACITY", 0, -1, 1, 1, 0, 554},
  };
  for (const auto& h : headers) {
    SCOPED_TRACE(h.key);
    EXPECT_EQ(FieldAt<std::uint32_t>(bytes, h.at), 368u);
    EXPECT_EQ(FieldAt<std::uint32_t>(bytes, h.at + 4), h.keys);
    EXPECT_EQ(FieldAt<double>(bytes, h.at + 8), h.minimum);
    EXPECT_EQ(FieldAt<double>(bytes, h.at + 16), h.maximum);
    EXPECT_EQ(FieldAt<double>(bytes, h.at + 24), h.value);
    std::string name(256, '\0');
    std::memcpy(name.data(), h.key, std::strlen(h.key));
    EXPECT_EQ(bytes.substr(h.at + 32, 256), name);
    EXPECT_EQ(FieldAt<std::int32_t>(bytes, h.at + 288), h.kind);
    EXPECT_EQ(bytes.substr(h.at + 292, 8), std::string(8, '\0'));
    EXPECT_EQ(FieldAt<std::int32_t>(bytes, h.at + 300), h.id);
    EXPECT_EQ(bytes.substr(h.at + 304, 64), std::string(64, '\0'));
  }
  const std::size_t keys = 8 + 2 * 368;
  EXPECT_EQ(FieldAt<std::int32_t>(bytes, keys), -7);
  EXPECT_EQ(FieldAt<std::uint32_t>(bytes, keys + 4), 0u);
  EXPECT_EQ(FieldAt<double>(bytes, keys + 8), 0.5);
  EXPECT_EQ(FieldAt<std::int32_t>(bytes, keys + 16), 1000);
  EXPECT_EQ(FieldAt<std::uint32_t>(bytes, keys + 20), 0u);
  EXPECT_EQ(FieldAt<double>(bytes, keys + 24), 0.25);
}

TEST_F(VariableFileTest, SaveLoadSaveIsByteExact) {
  const std::string long_key(255, 'L');
  const auto declare = [&](VariableSet& set) {
    set.DeclareAll(kClipVariables);
    set.Declare(Decl(long_key.c_str(), 6, -5, 5, 0));
  };
  VariableSet original;
  declare(original);
  std::mt19937 rng(99);
  for (int i = 0; i < original.Count(); ++i) {
    const int n = i * 17 % 40;
    for (int k = 0; k < n; ++k) {
      ASSERT_TRUE(original.At(i).SetKey(std::uniform_int_distribution<std::int32_t>(-100000, 100000)(rng),
                                        std::uniform_real_distribution<double>(-30, 30)(rng)));
    }
  }
  ASSERT_TRUE(original.SetKey(45, INT32_MIN, 0.1));
  ASSERT_TRUE(original.SetKey(45, INT32_MAX, 7));  // beyond the maximum: saved as stored
  const std::string first = SaveToBytes(original);

  VariableSet loaded;
  declare(loaded);
  ASSERT_TRUE(LoadFrom(loaded, first));
  for (int i = 0; i < loaded.Count(); ++i) {
    EXPECT_EQ(Times(loaded.At(i)), Times(original.At(i))) << i;
    EXPECT_EQ(Values(loaded.At(i)), Values(original.At(i))) << i;
  }
  EXPECT_EQ(SaveToBytes(loaded), first);
}

TEST_F(VariableFileTest, SaveReportsAFailedWrite) {
  VariableSet set = ClipSet();
  ASSERT_TRUE(set.SetKey(45, 0, 0.5));
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);  // report the failure at the write, not at the close
  EXPECT_FALSE(set.Save(full));
  std::fclose(full);
}

TEST_F(VariableFileTest, KeyNamesMatchIgnoringCase) {
  VariableSet set = ClipSet();
  const std::string bytes = Bytes().SetRecord(1).Header("ids_src_l", 2).Key(0, 0.25).Key(1000, 0.75).Str();
  ASSERT_TRUE(LoadFrom(set, bytes));
  EXPECT_EQ(Times(*set.ById(45)), (std::vector<std::int32_t>{0, 1000}));
  EXPECT_DOUBLE_EQ(set.ValueAt("IDS_SRC_L", 500), 0.5);
}

TEST_F(VariableFileTest, UndeclaredRecordsAreDroppedAndAbsentVariablesKeepNoKeys) {
  VariableSet set = ClipSet();
  const std::string bytes = Bytes()
                                .SetRecord(3)
                                .Header("IDS_NOT_DECLARED", 2, 368, -5, 5, 3, 0, 777)
                                .Key(0, 4)
                                .Key(10, 5)
                                .Header("IDS_SRC_T", 1)
                                .Key(500, 0.3)
                                .Header("IDS_DST_R", 0)
                                .Str();
  ASSERT_TRUE(LoadFrom(set, bytes));
  EXPECT_EQ(set.Count(), static_cast<int>(std::size(kClipVariables)));
  EXPECT_EQ(set.Find("IDS_NOT_DECLARED"), -1);
  EXPECT_EQ(Times(*set.ById(46)), std::vector<std::int32_t>{500});
  for (StringId id : {45, 47, 48, 49, 51, 554}) {
    EXPECT_EQ(set.ById(id)->KeyCount(), 0) << id;
    EXPECT_EQ(set.ValueAt(id, 0), set.ById(id)->Default()) << id;
  }
}

TEST_F(VariableFileTest, FileBoundsKindAndIdDoNotOverrideDeclarations) {
  VariableSet set = ClipSet();
  const std::string bytes = Bytes().SetRecord(1).Header("IDS_SRC_L", 1, 368, -100, 100, 50, 3, 999).Key(0, 7).Str();
  ASSERT_TRUE(LoadFrom(set, bytes));
  const Variable& v = *set.ById(45);
  EXPECT_EQ(v.Minimum(), 0);
  EXPECT_EQ(v.Maximum(), 1);
  EXPECT_EQ(v.Kind(), kVarOrdinary);
  EXPECT_EQ(v.KeyAt(0).value, 7);
  EXPECT_EQ(v.ValueAt(0), 1);
}

TEST_F(VariableFileTest, HeaderSizesOtherThan368) {
  const struct {
    const char* what;
    std::uint32_t size;
    bool keys_follow;
    std::vector<std::int32_t> src_l;
  } cases[] = {
      {"regular", 368, true, {0, 1000}},
      {"newer writer", 400, true, {7000}},  // skipped with its keys; the variable keeps what it had
      {"huge", 100000, true, {7000}},
      {"older writer", 300, true, {0, 1000}},
      {"name cut by the size", 40, true, {7000}},
      {"bare size field", 4, false, {7000}},
      {"size below itself", 0, false, {7000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VariableSet set = ClipSet();
    ASSERT_TRUE(set.SetKey(45, 7000, 0.9));
    Bytes b;
    b.SetRecord(2).Header("IDS_SRC_L", 2, c.size);
    if (c.keys_follow) b.Key(0, 0.1).Key(1000, 0.2);
    b.Header("IDS_SRC_T", 1).Key(500, 0.3);
    EXPECT_TRUE(LoadFrom(set, b.Str()));
    EXPECT_EQ(Times(*set.ById(45)), c.src_l);
    EXPECT_EQ(Times(*set.ById(46)), std::vector<std::int32_t>{500});
    EXPECT_FALSE(set.Edited());
  }
}

TEST_F(VariableFileTest, SetRecordSizeDecidesWhetherLoadingStarts) {
  const struct {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"regular", Bytes().SetRecord(1).Header("IDS_SRC_L", 1).Key(0, 0.5).Str(), true},
      {"short count", Bytes().SetRecord(1, 6).Header("IDS_SRC_L", 1).Key(0, 0.5).Str(), true},
      {"larger than 8", Bytes().SetRecord(1, 9).Header("IDS_SRC_L", 1).Key(0, 0.5).Str(), false},
      {"much larger", Bytes().SetRecord(1, 400).Header("IDS_SRC_L", 1).Key(0, 0.5).Str(), false},
      {"size 4", Bytes().SetRecord(1, 4).Header("IDS_SRC_L", 1).Key(0, 0.5).Str(), false},
      {"size 0", Bytes().SetRecord(1, 0).Header("IDS_SRC_L", 1).Key(0, 0.5).Str(), false},
      {"empty file", "", false},
      {"cut inside", std::string("\x08\x00\x00", 3), false},
      {"count cut by end of file", std::string("\x08\x00\x00\x00\x01", 5), false},
  };
  for (const auto& c : cases) {
    VariableSet set = ClipSet();
    ASSERT_TRUE(set.SetKey(45, 7000, 0.9));
    EXPECT_EQ(LoadFrom(set, c.bytes), c.loads) << c.what;
    EXPECT_EQ(Times(*set.ById(45)), c.loads ? std::vector<std::int32_t>{0} : std::vector<std::int32_t>{7000}) << c.what;
  }
}

TEST_F(VariableFileTest, CountsBeyondTheEndOfTheFileStopCleanlyFromAnySource) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::int32_t> src_l, src_t;
  } cases[] = {
      {"key count",
       Bytes().SetRecord(1).Header("IDS_SRC_L", 0xFFFFFFFF).Key(2000, 0.2).Key(0, 0).Key(1000, 0.1).Str(),
       {0, 1000, 2000},
       {}},
      {"key count, last key cut",
       Bytes().SetRecord(2).Header("IDS_SRC_L", 0x7FFFFFFF).Key(0, 0).Key(1000, 0.1).Raw("\x01\x02\x03", 3).Str(),
       {0, 1000},
       {}},
      {"variable count",
       Bytes().SetRecord(0xFFFFFFFF).Header("IDS_SRC_L", 1).Key(0, 0).Header("IDS_SRC_T", 1).Key(5, 0).Str(),
       {0},
       {5}},
      {"header cut",
       Bytes().SetRecord(3).Header("IDS_SRC_L", 1).Key(0, 0).Header("IDS_SRC_T", 1).Str().substr(0, 500),
       {0},
       {}},
      {"skipped header cut",
       Bytes().SetRecord(2).Header("IDS_SRC_L", 1).Key(0, 0).Header("IDS_SRC_T", 9, 5000).Str().substr(0, 1400),
       {0},
       {}},
      {"skipped keys missing",
       Bytes().SetRecord(2).Header("IDS_SRC_L", 1).Key(0, 0).Header("IDS_SRC_T", 9, 500).Str(),
       {0},
       {}},
      {"skipped keys cut",
       Bytes().SetRecord(2).Header("IDS_SRC_L", 1).Key(0, 0).Header("IDS_SRC_T", 0xFFFFFFFF, 400).Key(1, 0).Str(),
       {0},
       {}},
  };
  for (Source source : {Source::kFile, Source::kMemory, Source::kPipe}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " from source " + std::to_string(static_cast<int>(source)));
      VariableSet set = ClipSet();
      EXPECT_TRUE(LoadFrom(set, c.bytes, source));
      EXPECT_EQ(Times(*set.ById(45)), c.src_l);
      EXPECT_EQ(Times(*set.ById(46)), c.src_t);
      EXPECT_EQ(set.ById(45)->Capacity(), c.src_l.empty() ? 0 : 100);  // nothing sized from the counts
    }
  }
}

TEST_F(VariableFileTest, UnsortedAndRepeatedKeysLoadStrictlyIncreasingAndCommitted) {
  VariableSet set = ClipSet();
  ASSERT_TRUE(set.SetKey(47, 100, 0.5));  // pending before the load: committed by it too
  const std::string bytes = Bytes()
                                .SetRecord(1)
                                .Header("IDS_SRC_L", 6)
                                .Key(3000, 0.3)
                                .Key(1000, 0.1, 0xDEADBEEF)  // the reserved field is ignored
                                .Key(2000, 0.2)
                                .Key(1000, 0.15)
                                .Key(3000, 0.35)
                                .Key(-5, 0)
                                .Str();
  ASSERT_TRUE(LoadFrom(set, bytes));
  const Variable& v = *set.ById(45);
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{-5, 1000, 2000, 3000}));
  EXPECT_EQ(Values(v), (std::vector<double>{0, 0.15, 0.2, 0.35}));
  for (int i = 0; i < set.Count(); ++i) {
    const Variable& each = set.At(i);
    EXPECT_FALSE(each.Pending());
    for (int k = 0; k < each.KeyCount(); ++k) {
      EXPECT_EQ(each.KeyAt(k).state, 0);
      EXPECT_EQ(each.KeyAt(k).committed, each.KeyAt(k).value);
    }
  }
  EXPECT_FALSE(set.Edited());
  set.RevertAll();
  EXPECT_EQ(Times(*set.ById(47)), std::vector<std::int32_t>{100});
}

TEST_F(VariableFileTest, NonFiniteKeyValuesAreSkipped) {
  VariableSet set = ClipSet();
  const std::string bytes = Bytes()
                                .SetRecord(1)
                                .Header("IDS_SRC_L", 4)
                                .Key(0, std::numeric_limits<double>::quiet_NaN())
                                .Key(1000, 0.5)
                                .Key(2000, std::numeric_limits<double>::infinity())
                                .Key(3000, -std::numeric_limits<double>::infinity())
                                .Str();
  ASSERT_TRUE(LoadFrom(set, bytes));
  EXPECT_EQ(Times(*set.ById(45)), std::vector<std::int32_t>{1000});
}

TEST_F(VariableFileTest, NameFillingTheWholeFieldMatchesNothing) {
  VariableSet set;
  const std::string name255(255, 'N');
  set.Declare(Decl(name255.c_str(), 6, 0, 1, 0));
  set.Declare(Decl("IDS_SRC_T", 46, 0, 1, 0));
  const std::string bytes = Bytes()
                                .SetRecord(3)
                                .Header(name255 + "N", 1)  // no terminating zero inside the field
                                .Key(1, 0.5)
                                .Header(name255, 1)
                                .Key(2, 0.5)
                                .Header("IDS_SRC_T", 1)
                                .Key(3, 0.5)
                                .Str();
  ASSERT_TRUE(LoadFrom(set, bytes));
  EXPECT_EQ(Times(set.At(0)), std::vector<std::int32_t>{2});
  EXPECT_EQ(Times(set.At(1)), std::vector<std::int32_t>{3});
}

TEST_F(VariableFileTest, DamagedFilesNeverBreakTheInvariants) {
  VariableSet original = ClipSet();
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(original.SetKey(45 + i % 8, i * 100, i / 30.0));
  const std::string good = SaveToBytes(original);
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 1500; ++round) {
    std::string bytes;
    switch (round % 3) {
      case 0: {  // a few bytes changed anywhere, often in a size or count field
        bytes = good;
        const int changes = 1 + round % 8;
        for (int k = 0; k < changes; ++k) {
          const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng);
          bytes[at] = static_cast<char>(byte(rng));
        }
        break;
      }
      case 1:  // cut anywhere
        bytes = good.substr(0, std::uniform_int_distribution<std::size_t>(0, good.size())(rng));
        break;
      default: {  // noise behind a plausible set record
        bytes = Bytes().SetRecord(static_cast<std::uint32_t>(byte(rng))).Str();
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 2000)(rng);
        for (std::size_t k = 0; k < n; ++k) bytes.push_back(static_cast<char>(byte(rng)));
        break;
      }
    }
    VariableSet set = ClipSet();
    LoadFrom(set, bytes, round % 10 == 0 ? Source::kPipe : Source::kFile);
    ASSERT_EQ(set.Count(), static_cast<int>(std::size(kClipVariables))) << round;
    for (int i = 0; i < set.Count(); ++i) {
      const Variable& v = set.At(i);
      ASSERT_TRUE(StrictlyIncreasing(v)) << round;
      ASSERT_FALSE(v.Pending()) << round;
      for (std::int32_t t : {INT32_MIN, 0, 1500, INT32_MAX}) {
        const double value = v.ValueAt(t);
        ASSERT_TRUE(value >= v.Minimum() && value <= v.Maximum()) << round << " " << value;
      }
    }
  }
}

}  // namespace
}  // namespace corvex

/*
 * Tests how a variable set writes and reads its binary record: an eight-byte set record holding a
 * size and a variable count, then for each variable a 368-byte header followed by 16-byte keys.
 * Bytes assembles such records by hand. ReadStream puts them behind a FILE* from a temporary file,
 * a memory stream or a pipe, and LoadFrom hands that to VariableSet::Load. SaveToBytes reads back
 * what Save wrote to a temporary file. The tests cover field offsets, byte-exact round trips, name
 * matching, odd header and set sizes, and truncated or damaged input. They also check the
 * invariants the damaged-file test asserts after each load: declarations unchanged, keys strictly
 * increasing and committed, values within bounds.
 */
#include "model/variable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/model/variable_builders.h"

namespace corvex {
namespace {

using test::ClipSet;
using test::Decl;
using test::kClipVariables;
using test::StrictlyIncreasing;
using test::Times;
using test::Values;
using VariableFileTest = test::VariableFixture;

// Little-endian record bytes, built field by field so the tests do not share the reader's structs.
class Bytes {
 public:
  // Every writer ends here and returns the builder, so calls chain in record order.
  Bytes& Raw(const void* data, std::size_t size) {
    text_.append(static_cast<const char*>(data), size);
    return *this;
  }
  // The fixed-width writers copy each value's object bytes: 4 for U32 and I32, 8 for F64.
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
    // Only the count bytes the size leaves room for after its own four are written. Size 8 writes
    // all four, size 6 writes 6 - 4 = 2, and a size of 4 or less writes none.
    text_ += c.substr(0, size > 4 ? std::min<std::size_t>(size - 4, 4) : 0);
    // Sizes above 8 get zero filler, so the record spans the size it announces.
    if (size > 8) Fill(size - 8);
    return *this;
  }

  /// A variable header whose size field says `size`: cut short (never below the size field itself) or
  /// padded with non-zero bytes that a reader must step over.
  Bytes& Header(const std::string& key, std::uint32_t key_count, std::uint32_t size = 368, double minimum = 0,
                double maximum = 1, double value = 0, std::int32_t kind = 0, StringId id = 0) {
    // The full header is built first: size, key count, three doubles, a 256-byte zero-padded name,
    // kind, 8 zero bytes, id and 64 zero bytes. That is 4 + 4 + 24 + 256 + 4 + 8 + 4 + 64 = 368.
    Bytes h;
    h.U32(size).U32(key_count).F64(minimum).F64(maximum).F64(value);
    // Names are cut to 256 bytes, so a name of 256 or more characters leaves no zero in the field.
    h.Raw(key.data(), std::min<std::size_t>(key.size(), 256)).Fill(256 - std::min<std::size_t>(key.size(), 256));
    h.I32(kind).Fill(8).I32(id).Fill(64);
    std::string full = h.Str();
    // Shrinking keeps at least the four size bytes, so sizes 0 to 3 still write a whole size field
    // and no key count.
    if (size < full.size()) full.resize(std::max<std::size_t>(size, 4));
    if (size > full.size()) full.append(size - full.size(), '\xAB');
    text_ += full;
    return *this;
  }

  // One key record of 16 bytes: time, a reserved 32-bit field, then the value.
  Bytes& Key(std::int32_t time, double value, std::uint32_t reserved = 0) { return I32(time).U32(reserved).F64(value); }

  const std::string& Str() const { return text_; }

 private:
  std::string text_;
};

// Reads a T at a byte offset of saved bytes. An offset running past the end fails the test and
// returns a value-initialised T instead of reading beyond the string.
template <class T>
T FieldAt(const std::string& bytes, std::size_t offset) {
  T value{};
  EXPECT_LE(offset + sizeof value, bytes.size());
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

/// Where the bytes of a load come from: a real file, a memory stream, or a pipe whose size is unknown.
enum class Source { kFile, kMemory, kPipe };

// Owns a copy of the bytes and a FILE* over them. The memory source reads straight from bytes_, so
// the copy lives exactly as long as the stream.
class ReadStream {
 public:
  ReadStream(const std::string& bytes, Source source) : bytes_(bytes) {
    switch (source) {
      case Source::kFile:
        file_ = std::tmpfile();
        // An empty input skips the write. The rewind makes reading start at the first byte.
        if (file_ && !bytes_.empty()) std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
        if (file_) std::rewind(file_);
        break;
      case Source::kMemory: file_ = fmemopen(bytes_.data(), bytes_.size(), "rb"); break;
      case Source::kPipe: {
        int fds[2];
        // If pipe fails, file_ stays null and the check below fails the test.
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
  // A copy would close the same FILE* a second time in its destructor.
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::string bytes_;
  std::FILE* file_ = nullptr;
};

// Returns false both when the stream could not be opened and when Load reports failure.
bool LoadFrom(VariableSet& set, const std::string& bytes, Source source = Source::kFile) {
  ReadStream in(bytes, source);
  return in.get() && set.Load(in.get());
}

std::string SaveToBytes(const VariableSet& set) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  // When no temporary file can be made, the test is already marked failed and an empty string
  // comes back.
  if (!file) return {};
  EXPECT_TRUE(set.Save(file));
  // ftell is read right after Save and before the rewind, so it gives the number of bytes Save
  // wrote.
  std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

TEST_F(VariableFileTest, SavedRecordsLayFieldsAtFixedOffsets) {
  VariableSet set = ClipSet();
  ASSERT_TRUE(set.SetKey(45, 1000, 0.25));
  ASSERT_TRUE(set.SetKey(45, -7, 0.5));
  const std::string bytes = SaveToBytes(set);
  // 8 bytes for the set record, 13 headers of 368 bytes for the thirteen clip declarations, and
  // two 16-byte keys of id 45.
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
  // Keys follow their own header, so every header after IDS_SRC_L is shifted by its two keys.
  // IDS_SRC_T therefore sits at 8 + 2 × 368 + 32, and the last header at 8 + 12 × 368 + 32.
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
  // The keys of IDS_SRC_L start right after its header, at 8 + 2 × 368. They are sorted by time,
  // so -7 comes first though it was set second.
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
    // A 255-character key is the longest that leaves one zero byte in the 256-byte name field.
    set.Declare(Decl(long_key.c_str(), 6, -5, 5, 0));
  };
  VariableSet original;
  declare(original);
  std::mt19937 rng(99);
  for (int i = 0; i < original.Count(); ++i) {
    // The key count per variable runs from 0 to 39. For example, variable 0 gets none and variable
    // 3 gets 51 % 40 = 11. Random times may repeat, and a repeated time replaces its key.
    const int n = i * 17 % 40;
    for (int k = 0; k < n; ++k) {
      ASSERT_TRUE(original.At(i).SetKey(std::uniform_int_distribution<std::int32_t>(-100000, 100000)(rng),
                                        std::uniform_real_distribution<double>(-30, 30)(rng)));
    }
  }
  // The extreme times show the 32-bit time field round-trips its limits.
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
  // Saving the loaded set must reproduce the first file byte for byte.
  EXPECT_EQ(SaveToBytes(loaded), first);
}

TEST_F(VariableFileTest, SaveReportsAFailedWrite) {
  VariableSet set = ClipSet();
  ASSERT_TRUE(set.SetKey(45, 0, 0.5));
  // /dev/full opens, but every write to it fails for lack of space.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);  // report the failure at the write, not at the close
  EXPECT_FALSE(set.Save(full));
  std::fclose(full);
}

TEST_F(VariableFileTest, KeyNamesMatchIgnoringCase) {
  VariableSet set = ClipSet();
  // The file holds the name in lower case, and loading still reaches id 45.
  const std::string bytes = Bytes().SetRecord(1).Header("ids_src_l", 2).Key(0, 0.25).Key(1000, 0.75).Str();
  ASSERT_TRUE(LoadFrom(set, bytes));
  EXPECT_EQ(Times(*set.ById(45)), (std::vector<std::int32_t>{0, 1000}));
  // The time 500 lies halfway between the keys 0.25 and 0.75, so it reads 0.5.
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
  // The unknown record and its two keys are read past without being added, so the count stays at
  // the thirteen declarations.
  EXPECT_EQ(set.Count(), static_cast<int>(std::size(kClipVariables)));
  EXPECT_EQ(set.Find("IDS_NOT_DECLARED"), -1);
  EXPECT_EQ(Times(*set.ById(46)), std::vector<std::int32_t>{500});
  // Variables with no record, and IDS_DST_R, whose record has zero keys, end with no keys and read
  // their declared default.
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
  // The key keeps the stored 7, but evaluation limits it to the declared maximum of 1.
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
  // Each case first gives id 45 a key at 7000. A header the loader skips leaves that key, while a
  // header it reads replaces it with the file's keys at 0 and 1000.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VariableSet set = ClipSet();
    ASSERT_TRUE(set.SetKey(45, 7000, 0.9));
    Bytes b;
    // Size 300 still covers the name and id 45 is read. With 40, only eight name bytes remain, and
    // the variable keeps its key at 7000.
    b.SetRecord(2).Header("IDS_SRC_L", 2, c.size);
    // Sizes 4 and 0 are written without keys. The IDS_SRC_T record right after them is still
    // found, so the loader continues just past the four size bytes.
    if (c.keys_follow) b.Key(0, 0.1).Key(1000, 0.2);
    b.Header("IDS_SRC_T", 1).Key(500, 0.3);
    EXPECT_TRUE(LoadFrom(set, b.Str()));
    EXPECT_EQ(Times(*set.ById(45)), c.src_l);
    EXPECT_EQ(Times(*set.ById(46)), std::vector<std::int32_t>{500});
    // After each of these loads the set is not marked edited.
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
      {"size 0", Bytes().SetRecord(1, 0).Header("IDS_SRC_L", 1).Key(0, 0.5).Str(), false},
      {"empty file", "", false},
      {"cut inside", std::string("\x08\x00\x00", 3), false},
      {"count cut by end of file", std::string("\x08\x00\x00\x00\x01", 5), false},
  };
  for (const auto& c : cases) {
    VariableSet set = ClipSet();
    ASSERT_TRUE(set.SetKey(45, 7000, 0.9));
    EXPECT_EQ(LoadFrom(set, c.bytes), c.loads) << c.what;
    // A refused set record leaves the earlier key at 7000, and an accepted one replaces it with
    // the file's key at 0. Sizes 6 and 8 load. Size 0, any size above 8, and input ending inside
    // the record do not.
    EXPECT_EQ(Times(*set.ById(45)), c.loads ? std::vector<std::int32_t>{0} : std::vector<std::int32_t>{7000}) << c.what;
  }
}

TEST_F(VariableFileTest, ASetRecordOfFourBytesHoldsNoVariablesAndWhatFollowsStaysInStep) {
  // The size field alone: no count, so no variable records follow; the next record is the next object's.
  const std::string next = Bytes().SetRecord(1).Header("IDS_SRC_L", 1).Key(0, 0.5).Str();
  const std::string bytes = Bytes().SetRecord(1, 4).Str() + next;
  // Both loads share one stream, so the second Load starts where the first stopped, four bytes in.
  FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  ASSERT_NE(f, nullptr);
  VariableSet first = ClipSet();
  ASSERT_TRUE(first.SetKey(45, 7000, 0.9));
  // A four-byte set record loads successfully and touches no variable.
  EXPECT_TRUE(first.Load(f));
  EXPECT_EQ(Times(*first.ById(45)), std::vector<std::int32_t>{7000});
  VariableSet second = ClipSet();
  EXPECT_TRUE(second.Load(f));
  EXPECT_EQ(Times(*second.ById(45)), std::vector<std::int32_t>{0});
  std::fclose(f);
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
  // Each case runs from a file, a memory stream and a pipe. The pipe offers no size to query and
  // cannot seek.
  for (Source source : {Source::kFile, Source::kMemory, Source::kPipe}) {
    // In the skipped cases IDS_SRC_T has a header size other than 368, so its record is stepped
    // over and it gains no keys even where some bytes follow.
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " from source " + std::to_string(static_cast<int>(source)));
      VariableSet set = ClipSet();
      // What the file holds is kept, but a set the file ends inside is not reported as read whole.
      EXPECT_FALSE(LoadFrom(set, c.bytes, source));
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
  // Keys are sorted by time, and a repeated time keeps the later record's value, so 1000 ends with
  // 0.15 and 3000 with 0.35.
  ASSERT_TRUE(LoadFrom(set, bytes));
  const Variable& v = *set.ById(45);
  EXPECT_EQ(Times(v), (std::vector<std::int32_t>{-5, 1000, 2000, 3000}));
  EXPECT_EQ(Values(v), (std::vector<double>{0, 0.15, 0.2, 0.35}));
  // Every key of every variable ends committed: state 0, and committed equal to value.
  for (int i = 0; i < set.Count(); ++i) {
    const Variable& each = set.At(i);
    EXPECT_FALSE(each.Pending());
    for (int k = 0; k < each.KeyCount(); ++k) {
      EXPECT_EQ(each.KeyAt(k).state, 0);
      EXPECT_EQ(each.KeyAt(k).committed, each.KeyAt(k).value);
    }
  }
  EXPECT_FALSE(set.Edited());
  // The key at 100, set before the load, survives RevertAll, so the load committed it.
  set.RevertAll();
  EXPECT_EQ(Times(*set.ById(47)), std::vector<std::int32_t>{100});
}

TEST_F(VariableFileTest, NaNKeysAreSkippedAndInfiniteOnesKeptAndClampedWhenEvaluated) {
  VariableSet set = ClipSet();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string bytes = Bytes()
                                .SetRecord(1)
                                .Header("IDS_SRC_L", 4)
                                .Key(0, std::numeric_limits<double>::quiet_NaN())
                                .Key(1000, 0.5)
                                .Key(2000, inf)
                                .Key(3000, -inf)
                                .Str();
  ASSERT_TRUE(LoadFrom(set, bytes));
  // The NaN key at 0 is dropped, which leaves three keys.
  EXPECT_EQ(Times(*set.ById(45)), (std::vector<std::int32_t>{1000, 2000, 3000}));
  // The source's left edge lies in 0 … 1: infinite keys evaluate to the range's limits, never to NaN.
  struct Case {
    std::int32_t t;
    double value;
  };
  // From 1500 to 2500 the value reads the upper limit 1, including between the two infinite keys.
  // From the minus-infinity key at 3000 on, it reads the lower limit 0.
  for (const Case c : {Case{1000, 0.5}, Case{1500, 1}, Case{2000, 1}, Case{2500, 1}, Case{3000, 0}, Case{9000, 0}}) {
    const double v = set.ValueAt(45, c.t);
    EXPECT_FALSE(std::isnan(v)) << c.t;
    EXPECT_DOUBLE_EQ(v, c.value) << c.t;
  }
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
  // The 256-character name matches neither declaration, so its key at 1 is dropped. The
  // 255-character name matches variable 0, which gets only the key at 2.
  ASSERT_TRUE(LoadFrom(set, bytes));
  EXPECT_EQ(Times(set.At(0)), std::vector<std::int32_t>{2});
  EXPECT_EQ(Times(set.At(1)), std::vector<std::int32_t>{3});
}

TEST_F(VariableFileTest, DamagedFilesNeverBreakTheInvariants) {
  VariableSet original = ClipSet();
  // Thirty keys spread over ids 45 to 52. For example, i = 9 gives id 46 a key at 900 with value
  // 0.3.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(original.SetKey(45 + i % 8, i * 100, i / 30.0));
  const std::string good = SaveToBytes(original);
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  // The 1500 rounds cycle through three kinds of damage. Every tenth round reads through a pipe.
  for (int round = 0; round < 1500; ++round) {
    std::string bytes;
    switch (round % 3) {
      case 0: {  // a few bytes changed anywhere, often in a size or count field
        bytes = good;
        const int changes = 1 + round % 8;
        for (int k = 0; k < changes; ++k) {
          // The good file is never empty, so bytes.size() - 1 is a valid upper bound.
          const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng);
          bytes[at] = static_cast<char>(byte(rng));
        }
        break;
      }
      case 1:  // cut anywhere
        bytes = good.substr(0, std::uniform_int_distribution<std::size_t>(0, good.size())(rng));
        break;
      default: {  // noise behind a plausible set record
        // The count is one random byte, so up to 255 variables are announced ahead of the noise.
        bytes = Bytes().SetRecord(static_cast<std::uint32_t>(byte(rng))).Str();
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 2000)(rng);
        for (std::size_t k = 0; k < n; ++k) bytes.push_back(static_cast<char>(byte(rng)));
        break;
      }
    }
    VariableSet set = ClipSet();
    // The result is ignored, and only what the set holds afterwards is checked.
    LoadFrom(set, bytes, round % 10 == 0 ? Source::kPipe : Source::kFile);
    ASSERT_EQ(set.Count(), static_cast<int>(std::size(kClipVariables))) << round;
    for (int i = 0; i < set.Count(); ++i) {
      const Variable& v = set.At(i);
      ASSERT_TRUE(StrictlyIncreasing(v)) << round;
      ASSERT_FALSE(v.Pending()) << round;
      // Evaluation at both time limits and at two times between them stays within each variable's
      // declared bounds.
      for (std::int32_t t : {INT32_MIN, 0, 1500, INT32_MAX}) {
        const double value = v.ValueAt(t);
        ASSERT_TRUE(value >= v.Minimum() && value <= v.Maximum()) << round << " " << value;
      }
    }
  }
}

}  // namespace
}  // namespace corvex

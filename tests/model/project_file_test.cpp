/*
 * Checks how projects are written to and read from files. It covers the saved byte layout of a
 * root record and its variable set, and round trips that must reproduce the same bytes. It also
 * checks that damaged input is refused: wrong record lengths, counts past the limits, deep
 * nesting, truncation and random bytes. Saving is checked to leave the old project and no
 * ".saving-" file behind when it fails, and loading and saving report their reasons through
 * LoadOutcome and a reason string. SavedBytes and StreamOf move bytes between a Clip and an
 * in-memory FILE, so most tests need no folder.
 */
#include "model/project_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "model/clip.h"
#include "model/project_info.h"
#include "model/record_io.h"
#include "platform/file_io.h"
#include "tests/support/bytes.h"
#include "tests/support/fake_window.h"
#include "tests/support/odd_files.h"
#include "tests/support/project_builders.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

using test::PlainClip;
using test::Poke32;
using test::SavedBytes;
using test::StreamOf;

// Reads four bytes at `at` in the machine's byte order. memcpy avoids an unaligned or type-punned
// read. There is no bounds check, so callers keep `at` + 4 within the buffer.
std::uint32_t U32At(const std::vector<unsigned char>& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(ProjectFile, EmptyProjectIsOneRecordAndAnEmptySet) {
  auto root = Clip::MakeDetachedRoot();
  const auto bytes = SavedBytes(*root);
  // The root record is 5800 bytes with its length in the first word. It is followed by an 8-byte
  // set whose first word is also its length and whose second word is 0 when the set is empty.
  ASSERT_EQ(bytes.size(), 5800u + 8u);
  EXPECT_EQ(U32At(bytes, 0), 5800u);
  EXPECT_EQ(U32At(bytes, 564), 0u);            // no sub-clips
  EXPECT_EQ(U32At(bytes, 568), 1u);            // container
  EXPECT_EQ(U32At(bytes, 1152), 0xFFFFFFFFu);  // no audio master
  EXPECT_EQ(U32At(bytes, 5800), 8u);
  EXPECT_EQ(U32At(bytes, 5804), 0u);
  double bpm;
  // The beats per minute are stored as a double at 1096 and read with memcpy, as in U32At.
  std::memcpy(&bpm, bytes.data() + 1096, 8);
  EXPECT_EQ(bpm, 60.0);
  EXPECT_EQ(U32At(bytes, 1112), 158u);
  EXPECT_EQ(bytes[1172], 1);
  // Everything from 1180 to the end of the record is written as zeros.
  for (std::size_t i = 1180; i < 5800; ++i) ASSERT_EQ(bytes[i], 0) << i;

  auto again = Clip::MakeDetachedRoot();
  // Loading the empty project returns 1, and saving it again must give the same bytes.
  std::FILE* f = StreamOf(bytes);
  EXPECT_EQ(again->Load(f), 1);
  std::fclose(f);
  EXPECT_EQ(SavedBytes(*again), bytes);
}

TEST(ProjectFile, NestedProjectLoadsBackToIdenticalRecords) {
  auto root = test::NestedProject();
  const auto bytes = SavedBytes(*root);
  auto loaded = Clip::MakeDetachedRoot();
  std::FILE* f = StreamOf(bytes);
  EXPECT_EQ(loaded->Load(f), 0);           // the plain clips have no media to import …
  EXPECT_FALSE(loaded->LoadReadFailed());  // … but every record was read
  std::fclose(f);
  EXPECT_EQ(SavedBytes(*loaded), bytes);
  ASSERT_EQ(loaded->SubClipCount(), 2);
  Clip* inner = loaded->SubClip(0);
  EXPECT_TRUE(inner->IsContainer());
  EXPECT_EQ(inner->Type(), kTypeSubArrangement);
  EXPECT_EQ(inner->SubClipCount(), 2);
  EXPECT_DOUBLE_EQ(inner->Variables().ValueAt(45, 750), 0.5);
  EXPECT_EQ(inner->SubClip(1)->Record().track, 1);
  EXPECT_EQ(loaded->SubClip(1)->Name(), "top");
  EXPECT_EQ(loaded->FrameRate(), 30);
  EXPECT_EQ(loaded->FrameRect().Width(), 640);
  EXPECT_EQ(loaded->Record().locators[7], 1234);
  EXPECT_EQ(loaded->Grid().Settings().quantize, 162);
  EXPECT_EQ(loaded->SubClip(1)->Grid().Settings().beats_per_minute, 90);
  EXPECT_EQ(inner->SubClip(0)->Grid().Settings().beats_per_minute, 60);  // nested containers keep their own
  EXPECT_FALSE(loaded->Pending());
}

TEST(ProjectFile, RecordLengthRules) {
  auto root = Clip::MakeDetachedRoot();
  root->SetName("name");
  root->Record().make_audio = 0;
  root->SetAutoAdjust(false);
  // Auto-adjust and make_audio are set to 0 so that the short record below can show these fields
  // are read from it.
  auto bytes = SavedBytes(*root);

  // A length beyond the record is refused.
  auto too_long = bytes;
  // 6000 exceeds the 5800 bytes of a full record, so the read fails; the root stays a container.
  Poke32(too_long, 0, 6000);
  auto a = Clip::MakeDetachedRoot();
  std::FILE* f = StreamOf(too_long);
  EXPECT_EQ(a->Load(f), 0);
  EXPECT_TRUE(a->LoadReadFailed());
  std::fclose(f);
  EXPECT_TRUE(a->IsContainer());

  // An older, shorter record loads with every field from its end on zero.
  std::vector<unsigned char> short_record(bytes.begin(), bytes.begin() + 1200);
  // The first 1200 bytes keep the name and the two fields set above. The length word is rewritten
  // to 1200, and the 8-byte set that followed the full record is appended.
  Poke32(short_record, 0, 1200);
  short_record.insert(short_record.end(), bytes.begin() + 5800, bytes.end());
  auto b = Clip::MakeDetachedRoot();
  f = StreamOf(short_record);
  EXPECT_EQ(b->Load(f), 1);
  std::fclose(f);
  EXPECT_EQ(b->Name(), "name");
  EXPECT_EQ(b->Record().make_audio, 0);
  EXPECT_EQ(b->Record().auto_adjust, 0);
  // Saving again writes a full 5800-byte record, whose bytes from 1200 on must be zero.
  const auto reloaded = SavedBytes(*b);
  for (std::size_t i = 1200; i < 5800; ++i) {
    if (i >= 1152 && i < 1180) continue;  // refreshed by Save
    ASSERT_EQ(reloaded[i], 0) << i;
  }

  // A length of 4 or less, and a file that ends inside the record.
  for (std::uint32_t len : {0u, 4u}) {
    auto tiny = bytes;
    Poke32(tiny, 0, len);
    auto c = Clip::MakeDetachedRoot();
    f = StreamOf(tiny);
    EXPECT_EQ(c->Load(f), 0) << len;
    std::fclose(f);
  }
  // Cut at 3000 bytes, the file ends inside the 5800-byte record.
  std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + 3000);
  auto d = Clip::MakeDetachedRoot();
  f = StreamOf(cut);
  EXPECT_EQ(d->Load(f), 0);
  EXPECT_TRUE(d->LoadReadFailed());
  std::fclose(f);
}

TEST(ProjectFile, CountsFromTheFileAreNotTrusted) {
  auto root = Clip::MakeDetachedRoot();
  auto bytes = SavedBytes(*root);
  struct Case {
    std::int32_t count;
  };
  // 513 and 100000 lie past the sub-clip limit, and −1 is negative once read as a signed count.
  // 512 is within the limit, but the file holds none of those clips. Each case must fail the read
  // before any sub-clip is built.
  for (const Case k : {Case{513}, Case{-1}, Case{512}, Case{100000}}) {
    auto damaged = bytes;
    Poke32(damaged, 564, static_cast<std::uint32_t>(k.count));
    auto c = Clip::MakeDetachedRoot();
    std::FILE* f = StreamOf(damaged);
    EXPECT_EQ(c->Load(f), 0) << k.count;
    std::fclose(f);
    EXPECT_TRUE(c->LoadReadFailed());
    EXPECT_EQ(c->SubClipCount(), 0) << k.count;  // nothing built from bytes that are not there
  }
}

TEST(ProjectFile, NestingDeeperThan64IsRefused) {
  auto root = Clip::MakeDetachedRoot();
  Clip* level = root.get();
  // 70 nested sub-arrangements save without trouble; loading them must stop at the nesting limit.
  for (int i = 0; i < 70; ++i) {
    level->AddSubClip(test::SubArrangement("level"));
    level = level->SubClip(0);
  }
  const auto bytes = SavedBytes(*root);
  auto loaded = Clip::MakeDetachedRoot();
  std::FILE* f = StreamOf(bytes);
  EXPECT_EQ(loaded->Load(f), 0);
  std::fclose(f);
  EXPECT_TRUE(loaded->LoadReadFailed());
  int depth = 0;
  // Counts the levels that were built, following the first sub-clip down.
  for (Clip* c = loaded.get(); c->SubClipCount() > 0; c = c->SubClip(0)) ++depth;
  EXPECT_LE(depth, kMaxNesting + 1);
}

TEST(ProjectFile, UnknownEffectRecordsAreSkippedAndTheRestLoads) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(test::SubArrangement("after"));
  auto bytes = SavedBytes(*root);
  // Claim one video effect of type 103 on the root and put its records (an empty set) after the root's set.
  Poke32(bytes, 572, 1);
  Poke32(bytes, 836, 103);
  std::vector<unsigned char> effect{8, 0, 0, 0, 1, 0, 0, 0};
  // The effect's records are a 368-byte header, whose first word is its length and which has the
  // name at offset 32, followed by 16 zero bytes.
  std::vector<unsigned char> header(368, 0);
  Poke32(header, 0, 368);
  Poke32(header, 4, 1);
  std::memcpy(header.data() + 32, "IDS_OPACITY", 11);
  std::vector<unsigned char> key(16, 0);
  effect.insert(effect.end(), header.begin(), header.end());
  effect.insert(effect.end(), key.begin(), key.end());
  // 5808 is just past the root's record and its 8-byte set, so the effect's records sit before the
  // sub-clip's. They must be stepped over for "after" to load.
  bytes.insert(bytes.begin() + 5808, effect.begin(), effect.end());
  auto loaded = Clip::MakeDetachedRoot();
  std::FILE* f = StreamOf(bytes);
  EXPECT_EQ(loaded->Load(f), 0);           // the effect could not be rebuilt …
  EXPECT_FALSE(loaded->LoadReadFailed());  // … but its records were stepped over
  std::fclose(f);
  ASSERT_EQ(loaded->SubClipCount(), 1);
  EXPECT_EQ(loaded->SubClip(0)->Name(), "after");
  EXPECT_EQ(loaded->VideoEffects().Count(), 0);
}

TEST(ProjectFile, RandomBytesNeverCrash) {
  // A fixed seed makes the 200 inputs the same on every run, and each byte is the top byte of a
  // linear congruential step. Sizes grow by 97 per round, from 0 to 19303 bytes.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 200; ++round) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(round * 97 % 20000));
    for (auto& b : bytes) {
      seed = seed * 1103515245u + 12345u;
      b = static_cast<unsigned char>(seed >> 24);
    }
    // Writing 5800 into the length word lets the parse get past the length check and reach the
    // random record contents.
    if (bytes.size() >= 4) Poke32(bytes, 0, 5800);
    auto c = Clip::MakeDetachedRoot();
    std::FILE* f = StreamOf(bytes);
    c->Load(f);
    std::fclose(f);
    // Whatever Load returns, the root must still be a container afterwards.
    EXPECT_TRUE(c->IsContainer());
  }
}

TEST(ProjectFile, SaveReplacesTheFileOnlyWhenEverythingWasWritten) {
  test::TestEnv env;
  auto root = test::NestedProject();
  const std::string path = env.Path("show.tap");
  ASSERT_TRUE(SaveProjectFile(*root, path));
  const std::string good = env.ReadFile(path);
  EXPECT_EQ(good.size(), SavedBytes(*root).size());
  // A folder cannot take the temporary file: the save fails and the old project stays.
  std::filesystem::permissions(env.Path(""), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // The failing save is checked only when not running as root, whose writes ignore these
  // permissions.
  if (::access(env.Path("probe").c_str(), F_OK) != 0 && ::geteuid() != 0) {
    EXPECT_FALSE(SaveProjectFile(*root, path));
    EXPECT_EQ(env.ReadFile(path), good);
  }
  // Permissions are restored so that the later saves and the listing can use the folder.
  std::filesystem::permissions(env.Path(""), std::filesystem::perms::owner_all);
  EXPECT_FALSE(SaveProjectFile(*root, env.Path("no/such/folder/x.tap")));
  EXPECT_EQ(env.ReadFile(path), good);
  // The failed saves must not leave a temporary file with ".saving-" in its name.
  for (const auto& entry : std::filesystem::directory_iterator(env.Path(""))) {
    EXPECT_EQ(entry.path().string().find(".saving-"), std::string::npos) << entry.path();
  }
}

TEST(ProjectFile, LoadOutcomeTellsReadFromRebuilt) {
  test::TestEnv env;
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(test::SubArrangement("s"));
  const std::string path = env.Path("p.tap");
  ASSERT_TRUE(SaveProjectFile(*root, path));
  auto loaded = Clip::MakeDetachedRoot();
  LoadOutcome o = LoadProjectFile(*loaded, path);
  EXPECT_TRUE(o.opened && o.read_whole && o.rebuilt);
  // Trailing bytes after the project make read_whole false.
  env.WriteFile(path, env.ReadFile(path) + "trailing");
  o = LoadProjectFile(*loaded, path);
  EXPECT_FALSE(o.read_whole);
  o = LoadProjectFile(*loaded, env.Path("missing.tap"));
  EXPECT_FALSE(o.opened);
}

TEST(ProjectFile, EveryTruncationIsReportedAsNotReadWhole) {
  test::TestEnv env;
  auto root = test::NestedProject();
  const std::vector<unsigned char> whole = SavedBytes(*root);
  ASSERT_GT(whole.size(), 1000u);
  auto loaded = Clip::MakeDetachedRoot();
  // Each prefix, from 0 bytes to the full file, is loaded into the same root; only the full length
  // may count as read whole.
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    std::FILE* f = StreamOf(cut);
    const LoadOutcome o = LoadProjectStream(*loaded, f);
    std::fclose(f);
    ASSERT_EQ(o.read_whole, length == whole.size()) << "cut at " << length << " of " << whole.size();
  }
}

TEST(ProjectFile, ProjectsBeyondALimitNameIt) {
  // A nest deeper than the limit, and counts beyond the limits in the root's record.
  auto root = Clip::MakeDetachedRoot();
  Clip* level = root.get();
  // This nest of kMaxNesting + 2 levels goes past the nesting limit.
  for (int i = 0; i < kMaxNesting + 2; ++i) {
    level->AddSubClip(test::SubArrangement("level"));
    level = level->SubClip(0);
  }
  const auto deep = SavedBytes(*root);
  const auto flat = SavedBytes(*Clip::MakeDetachedRoot());
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::size_t at;  // a record field to set, or 0
    std::int32_t value;
    LoadLimit limit;
  };
  // A count past a limit names that limit in LoadOutcome. A negative count, or one the bytes
  // cannot back, is reported as plain damage with kNone. In every case the file is not read whole.
  for (const Case& c : {Case{"nesting", deep, 0, 0, LoadLimit::kNesting},
                        Case{"513 clips", flat, 564, 513, LoadLimit::kSubClips},
                        Case{"65 video effects", flat, 572, 65, LoadLimit::kEffects},
                        Case{"65 audio effects", flat, 576, 65, LoadLimit::kEffects},
                        Case{"a negative count is damage", flat, 564, -1, LoadLimit::kNone},
                        Case{"512 clips the file does not hold", flat, 564, 512, LoadLimit::kNone}}) {
    auto bytes = c.bytes;
    if (c.at != 0) Poke32(bytes, c.at, static_cast<std::uint32_t>(c.value));
    auto loaded = Clip::MakeDetachedRoot();
    std::FILE* f = StreamOf(bytes);
    const LoadOutcome o = LoadProjectStream(*loaded, f);
    std::fclose(f);
    EXPECT_FALSE(o.read_whole) << c.what;
    EXPECT_EQ(o.limit, c.limit) << c.what;
  }
}

TEST(ProjectFile, SaveFailingHalfWayKeepsTheOldProjectAndGivesTheReason) {
  auto root = test::NestedProject();
  const std::size_t whole = SavedBytes(*root).size();
  struct Case {
    std::size_t budget;  // bytes that reach the file before the failure
    int error;
  };
  // Each budget lets that many bytes through before writes fail with the given errno: none at all,
  // part of the root record, exactly the record, and all but the last byte.
  const Case cases[] = {{0, ENOSPC}, {100, ENOSPC}, {5800, EIO}, {whole - 1, EDQUOT}};
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string path = folder.WriteFile(folder.Path("show.tap"), "the project as it was");
    // The hook is cleared right after the save so that later file writes are not affected.
    SetFileWriteHook(test::WritesFailingAfter(c.budget, c.error));
    std::string reason;
    const bool saved = SaveProjectFile(*root, path, &reason);
    SetFileWriteHook({});
    EXPECT_FALSE(saved) << c.budget;
    // The reason is the strerror text of the injected error.
    EXPECT_EQ(reason, std::strerror(c.error)) << c.budget;
    EXPECT_EQ(folder.ReadFile(path), "the project as it was") << c.budget;
    // The folder holds only the original file, so no temporary file from the failed save remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), {}), 1) << c.budget;
  }
  test::TempFolder folder;
  std::string reason;
  // A missing folder reports the ENOENT text.
  EXPECT_FALSE(SaveProjectFile(*root, folder.Path("no/such/folder/x.tap"), &reason));
  EXPECT_EQ(reason, "No such file or directory");
}

TEST(ProjectFile, LoadGivesTheReasonAndOpensNoPipe) {
  using namespace std::chrono_literals;
  test::TempFolder folder;
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {folder.Path("missing.tap"), "No such file or directory"},
      {test::MakeOddFile(test::OddFile::kFifo, folder.Path("pipe.tap")), "not a regular file"},
      {test::MakeOddFile(test::OddFile::kFolder, folder.Path("folder.tap")), "Is a directory"},
      {test::MakeOddFile(test::OddFile::kLinkToDevZero, folder.Path("zero.tap")), "not a regular file"},
  };
  for (const Case& c : cases) {
    auto loaded = Clip::MakeDetachedRoot();
    LoadOutcome o;
    // Opening a FIFO for reading can block until a writer appears, so each load runs under a
    // five-second limit. The FIFO and the link to /dev/zero must be refused as not regular files.
    test::RunWithin(5s, "loading " + c.path, [&] { o = LoadProjectFile(*loaded, c.path); });
    EXPECT_FALSE(o.opened) << c.path;
    EXPECT_EQ(o.reason, c.reason) << c.path;
  }
}

}  // namespace
}  // namespace corvex

/*
 * Tests CheckForUpdate. It downloads a version file from the local server to a kept path, reads
 * the big and small numbers from its [Version] section, and compares them with the running version
 * 2.22; the kept file is gone afterwards whatever the outcome. It also tests IsNewerVersion's
 * ordering and the order in which maker::UpdateAddress chooses an address.
 */
#include "net/update_check.h"

#include <gtest/gtest.h>

#include <string>

#include "net/maker_addresses.h"
#include "platform/system.h"
#include "tests/net/local_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

using Outcome = UpdateCheck::Outcome;

TEST(UpdateCheck, TheVersionFileDecides) {
  test::TempFolder served, local;
  test::LocalServer server(served.Root());
  ASSERT_NE(server.Port(), 0);
  InternetAccess internet;
  const struct {
    const char* file;
    Outcome outcome;
    int big, small;
  } cases[] = {
      {"[Version]\nbig=2\nsmall=22\n", Outcome::kUpToDate, 2, 22},
      {"[Version]\nbig=2\nsmall=23\n", Outcome::kNewer, 2, 23},
      {"[Version]\nbig=3\nsmall=0\n", Outcome::kNewer, 3, 0},
      {"[Version]\nsmall=30\n", Outcome::kFailed, 0, 30},
      {"[version]\nBIG=1\nsmall=99\n", Outcome::kUpToDate, 1, 99},
      {"[Other]\nbig=9\n", Outcome::kFailed, 0, 0},
  };
  // Section and key names match in any case. Without big the check fails, though a small value
  // found is still reported, as in 0 and 30. Without the section both numbers stay 0.
  for (const auto& c : cases) {
    served.WriteFile(served.Path("corvex/member/version.ini"), c.file);
    const std::string kept = local.Path("version.ini");
    const UpdateCheck check = CheckForUpdate(internet, server.Url("/corvex/member/version.ini"), kept, 2, 22);
    EXPECT_EQ(check.outcome, c.outcome) << c.file;
    EXPECT_EQ(check.big, c.big) << c.file;
    EXPECT_EQ(check.small, c.small) << c.file;
    // A reason is given exactly when the check fails.
    EXPECT_EQ(check.outcome == Outcome::kFailed, !check.reason.empty()) << c.file;
    EXPECT_FALSE(FileExists(kept));
  }
}

TEST(UpdateCheck, AMissingFileShowsNothing) {
  test::TempFolder served, local;
  test::LocalServer server(served.Root());
  ASSERT_NE(server.Port(), 0);
  InternetAccess internet;
  // A 404 page must not be read as a version file, even one that looks like it.
  const UpdateCheck check = CheckForUpdate(internet, server.Url("/gone"), local.Path("v.ini"), 2, 22);
  EXPECT_EQ(check.outcome, Outcome::kFailed);
  // The reason carries the HTTP status.
  EXPECT_NE(check.reason.find("404"), std::string::npos) << check.reason;
}

TEST(UpdateCheck, NewerVersions) {
  EXPECT_FALSE(IsNewerVersion(2, 22, 2, 22));
  EXPECT_TRUE(IsNewerVersion(2, 23, 2, 22));
  // big is compared first, so 3.0 is newer than 2.22 even though 0 < 22, while 1.99 is not newer.
  EXPECT_TRUE(IsNewerVersion(3, 0, 2, 22));
  EXPECT_FALSE(IsNewerVersion(2, 21, 2, 22));
  EXPECT_FALSE(IsNewerVersion(1, 99, 2, 22));
}

TEST(UpdateCheck, TheAddressComesFromTheEnvironmentThenTheSettings) {
  {
    // An empty variable counts as unset, so the settings value is used. An empty settings value
    // falls back to kUpdateAddress.
    test::ScopedEnv unset(maker::kUpdateAddressVariable, "");
    EXPECT_EQ(maker::UpdateAddress(""), maker::kUpdateAddress);
    EXPECT_EQ(maker::UpdateAddress("http://mirror.example/v.ini"), "http://mirror.example/v.ini");
  }
  test::ScopedEnv set(maker::kUpdateAddressVariable, "http://127.0.0.1:1/version.ini");
  // A set variable wins over the settings value.
  EXPECT_EQ(maker::UpdateAddress("http://mirror.example/v.ini"), "http://127.0.0.1:1/version.ini");
}

}  // namespace
}  // namespace corvex

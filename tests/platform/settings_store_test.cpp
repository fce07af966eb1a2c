#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

TEST(SettingsStore, MissingReadsEmptyAndWritesPersist) {
  test::TempFolder folder;
  const std::string path = folder.Path("cfg/pellamy.works/settings.ini");
  {
    SettingsStore store(path);
    EXPECT_EQ(store.Read("user", "big"), "");
    EXPECT_FALSE(store.Has("user", "big"));
    store.Write("user", "big", "2");
    store.Write("0000231\\x", "000014f", "");
  }
  SettingsStore again(path);
  EXPECT_EQ(again.Read("USER", "BIG"), "2");
  EXPECT_TRUE(again.Has("0000231\\x", "000014f"));
  EXPECT_EQ(again.Read("0000231\\x", "000014f"), "");
}

}  // namespace
}  // namespace corvex

/*
 * Tests the HTML page and the shortcut file written under the user's cache folder for an address,
 * and the handing of each to the shell opener. The fixture points XDG_CACHE_HOME at a temporary
 * folder, declared first so its root exists when the variable is set. It also installs a
 * shell-open hook that records each target and reports success, and removes the hook when the test
 * ends. Tests then check the written files and the list of targets opened.
 */
#include "net/surf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

class Surf : public ::testing::Test {
 protected:
  Surf() {
    // Replaces the real shell opener, so nothing is launched and each call is recorded in order.
    SetShellOpenHook([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
  }
  ~Surf() override { SetShellOpenHook(nullptr); }

  test::TempFolder cache;
  test::ScopedEnv cache_home{"XDG_CACHE_HOME", cache.Root()};
  std::vector<std::string> opened;
};

constexpr char kSentence[] = "Corvex Surf would like to take you to the following place on the Internet.";
// Quotes and angle brackets that would end the link and start markup of their own.
constexpr char kTricky[] = "http://host/a?b=\"x\"&c=<script>'y'</script>";
// In the escaped form, " becomes &quot;, & becomes &amp;, < and > become &lt; and &gt;, and '
// becomes &#39;.
constexpr char kTrickyEscaped[] = "http://host/a?b=&quot;x&quot;&amp;c=&lt;script&gt;&#39;y&#39;&lt;/script&gt;";

TEST_F(Surf, ThePageIsWrittenInTheUsersCacheWithTheAddressEscaped) {
  const std::string page = ShowAddress(kTricky, "Corvex Web Directions", kSentence);
  // The title becomes the file name with ".htm", inside a fixed subfolder of the cache root.
  EXPECT_EQ(page, cache.Root() + "/pellamy.works/CorvexSurf/Corvex Web Directions.htm");
  EXPECT_EQ(opened, (std::vector<std::string>{page}));
  // The escaped address appears twice, once in href and once as the link text.
  const std::string expected = std::string("<html><head><title>Corvex Surf</title></head>\n") +
                               "<body bgcolor=\"#000000\" text=\"#FFFFFF\" link=\"#FFFF00\" vlink=\"#FFFF00\" "
                               "alink=\"#FFFF00\">\n<font size=\"+2\"><center>" +
                               kSentence + "<br><br><a href=\"" + kTrickyEscaped + "\">" + kTrickyEscaped +
                               "</a></center></font>\n</body></html>\n\n";
  EXPECT_EQ(cache.ReadFile(page), expected);
  struct stat info {};
  ASSERT_EQ(::stat(SurfFolder().c_str(), &info), 0);
  // The folder is created for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(Surf, TwoAddressesInARowShareOnePage) {
  const std::string first = ShowAddress("https://www.pellamy.works/", "Corvex Web Directions", kSentence);
  const std::string second = ShowAddress("https://www.pellamy.works/corvex/", "Corvex Web Directions", kSentence);
  // The same title gives the same file, so the second call overwrites the first page and the shell
  // is asked to open that one path twice.
  EXPECT_EQ(first, second);
  EXPECT_EQ(opened, (std::vector<std::string>{first, first}));
  const std::string text = cache.ReadFile(second);
  EXPECT_NE(text.find("href=\"https://www.pellamy.works/corvex/\""), std::string::npos);
  // Only the later address remains in the page.
  EXPECT_EQ(text.find("href=\"https://www.pellamy.works/\""), std::string::npos);
}

TEST_F(Surf, TheShortcutHoldsOneEntry) {
  const std::string shortcut = OpenShortcut("mailto:support@pellamy.works", "Corvex Web Directions");
  EXPECT_EQ(shortcut, cache.Root() + "/pellamy.works/CorvexSurf/Corvex Web Directions.url");
  EXPECT_EQ(cache.ReadFile(shortcut), "[InternetShortcut]\nURL=mailto:support@pellamy.works\n\n");
  // The shell opens the address itself, not the shortcut file.
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto:support@pellamy.works"}));
  // A line break in the address cannot add an entry of its own.
  EXPECT_EQ(ShortcutText("mailto:a\r\nIconFile=/x"), "[InternetShortcut]\nURL=mailto:aIconFile=/x\n\n");
}

TEST_F(Surf, WithoutACacheVariableTheHomeCacheIsUsed) {
  test::ScopedEnv no_cache("XDG_CACHE_HOME", "");
  test::ScopedEnv home("HOME", "/home/someone");
  // An empty XDG_CACHE_HOME counts as unset, and HOME + "/.cache" is used instead.
  EXPECT_EQ(SurfFolder(), "/home/someone/.cache/pellamy.works/CorvexSurf/");
}

TEST_F(Surf, APageThatCannotBeWrittenOpensNothing) {
  // The variable names a regular file, so no folder can be made under it. ShowAddress then returns
  // "" and opens nothing.
  test::ScopedEnv blocked("XDG_CACHE_HOME", cache.WriteFile(cache.Path("a-file"), "x"));
  EXPECT_EQ(ShowAddress("http://host/", "Corvex Web Directions", kSentence), "");
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace corvex

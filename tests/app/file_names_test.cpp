/*
 * Tests the file-name helpers with case tables. The extension check ignores case, needs a name
 * before the extension and looks only at the last one. ForceExtension changes or adds an extension
 * in the last path part. FileNamePart keeps what follows the last slash.
 */
#include "app/file_names.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

TEST(FileNames, ProjectRuleOnTheCommandLine) {
  struct Case {
    const char* path;
    bool opens;
  };
  for (const Case c : {Case{"show.tap", true}, Case{"SHOW.TAP", true}, Case{"x.Tap", true}, Case{".tap", false},
                       Case{"tap", false}, Case{"", false}, Case{"show.tapx", false}, Case{"a.tap.bak", false}}) {
    EXPECT_EQ(HasExtensionNoCase(c.path, ".tap"), c.opens) << c.path;
  }
}

TEST(FileNames, ForceExtension) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Dots in a folder name and a drive colon are not taken as an extension, and an empty name
  // becomes the bare extension.
  for (const Case c : {Case{"skin", "skin.skn"}, Case{"skin.txt", "skin.skn"}, Case{"my.dir/skin", "my.dir/skin.skn"},
                       Case{"my.dir\\skin", "my.dir\\skin.skn"}, Case{"c:skin", "c:skin.skn"},
                       Case{"a.b.c", "a.b.skn"}, Case{"", ".skn"}}) {
    EXPECT_EQ(ForceExtension(c.in, ".skn"), c.out) << c.in;
  }
  EXPECT_EQ(FileNamePart("/home/me/show.tap"), "show.tap");
  EXPECT_EQ(FileNamePart("show.tap"), "show.tap");
}

}  // namespace
}  // namespace corvex

/*
 * Checks how program arguments become a run mode, an optional project path or an error message,
 * that the usage text names every option, and the file-name helpers behind the project rule and
 * forced extensions.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/file_names.h"

namespace corvex {
namespace {

// Puts a program name in front of the arguments, as argv would hold it, so each case lists only
// the real arguments.
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "corvex");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ModesAndErrors) {
  EXPECT_EQ(Parse({}).mode, RunMode::kWindow);
  EXPECT_EQ(Parse({"--version"}).mode, RunMode::kVersion);
  EXPECT_EQ(Parse({"--help"}).mode, RunMode::kHelp);
  const CommandLine bad = Parse({"--bogus"});
  EXPECT_EQ(bad.mode, RunMode::kError);
  EXPECT_NE(bad.error.find("--bogus"), std::string::npos);
  // Only one project path and one mode option are allowed; a second of either makes the run an
  // error.
  EXPECT_EQ(Parse({"a.tap", "b.tap"}).mode, RunMode::kError);
  EXPECT_EQ(Parse({"--version", "--help"}).mode, RunMode::kError);
  // The extension is matched without regard to case, but the path is kept exactly as it was given.
  const CommandLine project = Parse({"/home/me/show.TAP"});
  EXPECT_EQ(project.mode, RunMode::kWindow);
  EXPECT_EQ(project.project, "/home/me/show.TAP");
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string u = Usage();
  EXPECT_NE(u.find("corvex [PROJECT.tap]"), std::string::npos);
  for (const OptionSpec& o : Options()) EXPECT_NE(u.find(o.name), std::string::npos) << o.name;
}

TEST(FileNames, ProjectRuleOnTheCommandLine) {
  struct Case {
    const char* path;
    bool opens;
  };
  // A bare ".tap" or "tap" is no project: the check needs a name in front of the extension, and
  // the extension must end the name.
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
  // Only the final extension is replaced; a dot inside a directory name stays, both separator
  // kinds and a drive colon are respected, and an empty name yields the extension alone.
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

/*
 * Tests the program's internet paths against a LocalServer that serves files from the served
 * folder. They cover fetching and importing from addresses, opening a project by address, the
 * update check that reads a version.ini file, links that write a page into SurfFolder and open it,
 * and the support commands. The fixture installs the internet hooks when it is built and empties
 * ProjectDownloader when it is destroyed, so a test that clears the downloader leaves the next one
 * unchanged.
 */
#include "ui/internet_commands.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/global_settings.h"
#include "app/help_viewer.h"
#include "app/ids.h"
#include "app/version.h"
#include "media/import.h"
#include "model/clip.h"
#include "model/project_file.h"
#include "net/internet.h"
#include "net/maker_addresses.h"
#include "net/messenger.h"
#include "net/surf.h"
#include "platform/system.h"
#include "tests/net/local_server.h"
#include "tests/support/fake_window.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/project_builders.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"
#include "ui/arrangement_page.h"
#include "ui/clip_page.h"
#include "ui/command_line.h"
#include "ui/project_commands.h"

namespace corvex {
namespace {

/// A program run with its internet hooks, a local server over a folder of the test, and Surf pages in a
/// cache folder of the test.
class Internet : public ::testing::Test {
 protected:
  // The comma expression registers the clip pages before MakeRoot builds root, because the member
  // initialiser runs before the constructor body; window is declared before root, so its address
  // is already valid here.
  Internet() : root((RegisterClipPages(), Clip::MakeRoot(&window, nullptr, nullptr, nullptr))) { InstallInternet(); }
  // Resets the downloader to an empty AddressDownloads, the state in which FetchAddress returns
  // kNoDownloader.
  ~Internet() override { ProjectDownloader() = AddressDownloads{}; }
  // A port of 0 would mean no server to fetch from, and every test here needs one.
  void SetUp() override { ASSERT_NE(server.Port(), 0); }
  // Sends the command to the root through the fake window and returns the flags it wrote, starting
  // from 0.
  int Run(StringId command) {
    int flags = 0;
    root->OnCommand(&window, command, &flags);
    return flags;
  }
  // Writes text under name in the served folder, where the server can reach it, and returns what
  // WriteFile returns.
  std::string Served(const std::string& name, const std::string& text) {
    return served.WriteFile(served.Path(name), text);
  }
  std::string SurfPage() const { return SurfFolder() + "Corvex Web Directions.htm"; }

  test::TestEnv env;
  test::TempFolder served;
  test::TempFolder cache;
  // Members are built in declaration order, so cache exists before XDG_CACHE_HOME points at it and
  // served exists before the server serves it; they are destroyed in reverse.
  test::ScopedEnv cache_home{"XDG_CACHE_HOME", cache.Root()};
  test::LocalServer server{served.Root()};
  test::FakeWindow window;
  std::unique_ptr<Clip> root;
};

TEST_F(Internet, ABrokenDownloadLeavesNoFileBehind) {
  std::string local, reason;
  // The address under /cut gives a broken download: the result is kFailed, local stays empty,
  // reason is filled, and no partial file named 9000 is left in DownloadFolder.
  EXPECT_EQ(FetchAddress(server.Url("/cut/4000/9000"), &local, &reason), FetchResult::kFailed);
  EXPECT_TRUE(local.empty());
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(FileExists(DownloadFolder() + "9000"));
  // Without the hooks an address cannot be fetched at all.
  ProjectDownloader() = AddressDownloads{};
  EXPECT_EQ(FetchAddress(server.Url("/x"), &local), FetchResult::kNoDownloader);
}

TEST_F(Internet, ASoundAndAPictureAreImportedFromAddresses) {
  ASSERT_TRUE(
      test::MakeWithFfmpeg("-f lavfi -i sine=sample_rate=22050 -t 1.5 -c:a pcm_s16le", served.Path("tone.wav")));
  ASSERT_TRUE(test::MakeWithFfmpeg("-f lavfi -i testsrc=size=32x24 -frames:v 1", served.Path("still.png")));
  const struct {
    std::string address;
    bool picture, sound;
    std::int32_t length;
  } cases[] = {
      {"HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/tone.wav", false, true, 1500},
      {server.Url("/still.png?size=small"), true, false, 10000},
  };
  for (const auto& c : cases) {
    std::string reason;
    auto clip = ImportNewClip(*root, c.address, &reason);
    ASSERT_TRUE(clip) << c.address << ": " << reason;
    // MediaPath keeps the address exactly as given, including its scheme case and query, not the
    // local file it was downloaded to.
    EXPECT_EQ(clip->MediaPath(), c.address);
    EXPECT_EQ(clip->Picture() != nullptr, c.picture) << c.address;
    EXPECT_EQ(clip->HasSound(), c.sound) << c.address;
    EXPECT_EQ(clip->GetLength(), c.length) << c.address;
  }
  std::string reason;
  // A missing file fails the import, and the server's 404 status appears in reason.
  EXPECT_FALSE(ImportNewClip(*root, server.Url("/missing.png"), &reason));
  EXPECT_NE(reason.find("404"), std::string::npos) << reason;
  EXPECT_TRUE(env.dialogs.Asked().empty());  // a failed download asks nothing
}

TEST_F(Internet, AProjectOpensFromAnAddress) {
  auto made = Clip::MakeDetachedRoot();
  made->AddSubClip(test::PlainClip("one", 0, 1000));
  made->AddSubClip(test::PlainClip("two", 500, 1000, 1));
  ASSERT_TRUE(SaveProjectFile(*made, served.Path("show.tap")));
  env.dialogs.Push(ScriptedAnswer::Text(server.Url("/show.tap")));
  Run(kCmdOpenProjectUrl);
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  // The text question the open command asks carries the home page as its path.
  EXPECT_EQ(env.dialogs.Asked()[0].path, maker::kHomePage);
  ASSERT_EQ(root->SubClipCount(), 2);
  EXPECT_EQ(root->SubClip(1)->Name(), "two");
  // Once the open has finished, the cursor is back to the arrow.
  EXPECT_EQ(window.cursor, CursorShape::kArrow);
  // A missing project leaves the one that is open.
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kNo));
  env.dialogs.Push(ScriptedAnswer::Text(server.Url("/gone.tap")));
  Run(kCmdOpenProjectUrl);
  EXPECT_EQ(root->SubClipCount(), 2);
}

TEST_F(Internet, TheUpdateCheckAsksOrSaysUpToDate) {
  // ScopedEnv points the update address at the test server only for this test.
  test::ScopedEnv address(maker::kUpdateAddressVariable, server.Url("/v/version.ini"));
  const struct {
    const char* file;
    std::string caption, text;
  } cases[] = {
      {"[Version]\nbig=2\nsmall=22\n", "Your Corvex is up-to-date.", "Your Corvex is up-to-date."},
      {"[Version]\nbig=2\nsmall=23\n", "Question", "Upgrade to Version 2.23?"},
      {"[Version]\nbig=3\nsmall=0\n", "Question", "Upgrade to Version 3.00?"},
      {"[Version]\nsmall=99\n", "", ""},
  };
  for (const auto& c : cases) {
    Served("v/version.ini", c.file);
    env.dialogs.ClearAsked();
    RunUpdateCheck(&window);  // the question is answered No
    // An empty expected text means nothing may be asked, so that case skips the caption and text
    // checks.
    if (c.text.empty()) {
      EXPECT_TRUE(env.dialogs.Asked().empty()) << c.file;
      continue;
    }
    ASSERT_EQ(env.dialogs.Asked().size(), 1u) << c.file;
    EXPECT_EQ(env.dialogs.Asked()[0].caption, c.caption);
    EXPECT_EQ(env.dialogs.Asked()[0].text, c.text);
  }
  // Every question was answered No, so no page was opened and the window's quit_code stays -12345.
  EXPECT_TRUE(env.opened.empty());
  EXPECT_EQ(window.quit_code, -12345);
}

TEST_F(Internet, AnAcceptedUpgradeShowsTheProductPageAndEnds) {
  test::ScopedEnv address(maker::kUpdateAddressVariable, server.Url("/version.ini"));
  Served("version.ini", "[Version]\nbig=2\nsmall=30\n");
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kYes));
  RunUpdateCheck(&window);
  // Yes opens the Surf page, whose link points at the product page, and sets quit_code to 0.
  EXPECT_EQ(env.opened, (std::vector<std::string>{SurfPage()}));
  EXPECT_NE(env.ReadFile(SurfPage()).find(std::string("href=\"") + maker::kProductPage + "\""), std::string::npos);
  EXPECT_EQ(window.quit_code, 0);
}

TEST_F(Internet, TheVersionFileTheProgramWritesIsUpToDate) {
  env.WriteFile(env.ProgramDir() + "pwlib.lib", "");
  ASSERT_TRUE(WriteVersionFile(env.ProgramDir()));
  // Reading back the file just written, against the program's own version numbers, gives
  // kUpToDate.
  const UpdateCheck check = ReadVersionOffer(env.ProgramDir() + "version.ini", kVersionBig, kVersionSmall);
  EXPECT_EQ(check.outcome, UpdateCheck::Outcome::kUpToDate);
  // A small part of 30 is shown as two digits, as 0 becomes 00 in the cases above.
  EXPECT_EQ(UpgradeQuestion(2, 30), "Upgrade to Version 2.30?");
}

TEST_F(Internet, TheSettingsFileNamesAnotherServer) {
  // With the variable set empty, UpdateAddressOfRun falls back to kUpdateAddress until the
  // settings store names another address.
  test::ScopedEnv unset(maker::kUpdateAddressVariable, "");
  EXPECT_EQ(UpdateAddressOfRun(), maker::kUpdateAddress);
  Settings().Store().Write(maker::kUpdateSettingsSection, maker::kUpdateSettingsKey, server.Url("/mirror.ini"));
  EXPECT_EQ(UpdateAddressOfRun(), server.Url("/mirror.ini"));
  Served("mirror.ini", "[Version]\nbig=2\nsmall=22\n");
  EXPECT_EQ(CheckForUpdateOfRun().outcome, UpdateCheck::Outcome::kUpToDate);
}

TEST_F(Internet, TheRootPageLinksAndChecks) {
  test::ScopedEnv address(maker::kUpdateAddressVariable, server.Url("/version.ini"));
  Served("version.ini", "[Version]\nbig=2\nsmall=22\n");
  ArrangementPage page(*root);
  // The layout is computed for a 1024 × 768 page before its rectangles are read.
  page.LayOut(1024, 768);
  const PageLayout& l = page.Layout();
  ASSERT_FALSE(l.upgrade.IsEmpty());
  EXPECT_LE(l.upgrade.right, l.web_link.left);  // beside the link, not over it
  // Clicks at the rectangle's centre, using integer halving, by sending a button-down and then a
  // button-up.
  auto click = [&](const Rect& r) {
    const Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    page.Input(&window, WM_LBUTTONDOWN, p.x, p.y, 0);
    page.Input(&window, WM_LBUTTONUP, p.x, p.y, 0);
  };
  // The web link writes and opens the Surf page without asking anything; the upgrade link then
  // runs the check, which says up-to-date when 2.22 is served.
  click(l.web_link);
  EXPECT_EQ(env.opened, (std::vector<std::string>{SurfPage()}));
  EXPECT_NE(env.ReadFile(SurfPage()).find(std::string("href=\"") + maker::kHomePage + "\""), std::string::npos);
  EXPECT_TRUE(env.dialogs.Asked().empty());
  click(l.upgrade);
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  EXPECT_EQ(env.dialogs.Asked()[0].text, "Your Corvex is up-to-date.");
}

TEST_F(Internet, SupportByMailAndByMessenger) {
  Run(kCmdEmailSupport);
  EXPECT_EQ(env.opened, (std::vector<std::string>{maker::kSupportMail}));
  // The shortcut file holds the mail address as its InternetShortcut URL, followed by a blank
  // line.
  EXPECT_EQ(env.ReadFile(SurfFolder() + "Corvex Web Directions.url"),
            std::string("[InternetShortcut]\nURL=") + maker::kSupportMail + "\n\n");
  EXPECT_TRUE(UnwrittenHelpCommands().empty());
  // Without the messenger's library the command is silent and does nothing.
  EXPECT_EQ(MessengerSupport(), 0);
  int flags = 0;
  EXPECT_TRUE(root->OnCommand(&window, kCmdMessengerSupport, &flags));
  EXPECT_EQ(flags, 0);
}

TEST_F(Internet, TheMessengerSendsTheSupportMessageWithoutCapturingTheMouse) {
  // The program folder points at the test messenger folder only while StartMessenger looks for its
  // library, and is cleared right after.
  SetProgramFolderForTesting(CORVEX_STAND_IN_MESSENGER);
  StartMessenger();
  SetProgramFolderForTesting("");
  ASSERT_TRUE(AppMessenger().Available());
  // A second handle to the same library gives the test StandInCalls and StandInReset;
  // reset(nullptr) clears the recorded calls before the command runs.
  void* stand_in = ::dlopen(CORVEX_STAND_IN_MESSENGER "/ICQMAPI.so", RTLD_NOW);
  ASSERT_NE(stand_in, nullptr);
  const auto calls = reinterpret_cast<const char* (*)()>(::dlsym(stand_in, "StandInCalls"));
  const auto reset = reinterpret_cast<void (*)(const char*)>(::dlsym(stand_in, "StandInReset"));
  reset(nullptr);
  int flags = -1;
  EXPECT_TRUE(root->OnCommand(&window, kCmdMessengerSupport, &flags));
  EXPECT_EQ(flags, 0);
  // Exactly one call is recorded, sending Help to kMessengerSupportNumber, and flags stay 0.
  EXPECT_EQ(std::string(calls()), "SendMessage(" + std::to_string(maker::kMessengerSupportNumber) + ",Help)\n");
  ::dlclose(stand_in);
}

TEST(CheckUpdateCommand, IsAPlainSwitch) {
  const char* given[] = {"corvex", "--check-update"};
  // The switch parses without error and gives a command. An extra file argument turns it into an
  // error, and Usage lists the switch on its own.
  const CommandLine cl = ParseCommandLine(2, given);
  EXPECT_TRUE(cl.error.empty());
  ASSERT_NE(cl.command, nullptr);
  const char* extra[] = {"corvex", "--check-update", "x.tap"};
  EXPECT_FALSE(ParseCommandLine(3, extra).error.empty());
  EXPECT_NE(Usage().find("corvex --check-update\n"), std::string::npos);
}

}  // namespace
}  // namespace corvex

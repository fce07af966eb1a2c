/*
 * Runs project commands through the root clip's OnCommand against a fake window, with answers
 * queued in TestEnv's dialogs. Each test checks the questions asked, the files written and the
 * clip tree left. Saving with pending changes asks first, as does opening or emptying a project
 * that holds clips, and a No, a Cancel or a cancelled file dialog abandons the command there. The
 * last test opens damaged, foreign, too deep or missing files from the command line and checks the
 * message shown and what is left of the project.
 */
#include "ui/project_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/global_settings.h"
#include "app/ids.h"
#include "model/clip.h"
#include "model/project_file.h"
#include "tests/support/fake_window.h"
#include "tests/support/odd_files.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"
#include "ui/clip_page.h"

namespace corvex {
namespace {

using test::PlainClip;

class ProjectCommands : public ::testing::Test {
 protected:
  // The comma operator registers the clip pages before MakeRoot runs, since root is built in the
  // initialiser list. window is declared before root, so its address is valid there.
  ProjectCommands() : root((RegisterClipPages(), Clip::MakeRoot(&window, nullptr, nullptr, nullptr))) {}
  // Returns the flags the command set; whether OnCommand took the command is not checked.
  int Run(StringId command) {
    int flags = 0;
    root->OnCommand(&window, command, &flags);
    return flags;
  }
  // One clip makes the project non-empty, so commands that replace it ask first.
  void AddClip() { root->AddSubClip(PlainClip("c", 0, 1000)); }
  test::TestEnv env;
  test::FakeWindow window;
  std::unique_ptr<Clip> root;
};

TEST_F(ProjectCommands, SaveAsForcesTheExtensionAndNamesTheProject) {
  AddClip();
  root->SetPending(true);
  // Answers are taken in the order asked: Yes to applying the pending changes, then the file the
  // save dialog returns, given another extension.
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kYes));  // apply pending changes
  env.dialogs.Push(ScriptedAnswer::File(env.Path("my.show")));
  Run(27);
  ASSERT_EQ(env.dialogs.Asked().size(), 2u);
  EXPECT_EQ(env.dialogs.Asked()[0].text, Text(691));
  EXPECT_EQ(env.dialogs.Asked()[0].caption, "Question");
  EXPECT_EQ(env.dialogs.Asked()[1].caption, Text(27));
  EXPECT_EQ(env.dialogs.Asked()[1].text, "*.tap");
  EXPECT_TRUE(env.dialogs.Asked()[1].save);
  // ".show" was replaced by ".tap", and the root took the file's name.
  EXPECT_EQ(root->MediaPath(), env.Path("my.tap"));
  EXPECT_EQ(root->Name(), "my.tap");
  EXPECT_TRUE(std::filesystem::exists(env.Path("my.tap")));
}

TEST_F(ProjectCommands, DecliningToApplyAbandonsSave) {
  root->SetMediaPath(env.Path("p.tap"));
  root->SetPending(true);
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kNo));
  // No to applying stops the save before anything is written.
  Run(26);
  EXPECT_FALSE(std::filesystem::exists(env.Path("p.tap")));
  // Apply clears pending, so the second run saves without a question, and Asked still holds only
  // the first run's question.
  root->Apply();
  Run(26);  // nothing pending: saved without a question
  EXPECT_TRUE(std::filesystem::exists(env.Path("p.tap")));
  EXPECT_EQ(env.dialogs.Asked().size(), 1u);
}

TEST_F(ProjectCommands, SaveWithoutPathDoesNothing) {
  // With no media path and nothing pending, the command asks nothing.
  Run(26);
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

TEST_F(ProjectCommands, OpeningAPipeOrAFolderLeavesTheProjectAsItWas) {
  using namespace std::chrono_literals;
  AddClip();
  struct Case {
    test::OddFile kind;
    const char* name;
  };
  // Opening a FIFO for reading waits for a writer, so each open runs under RunWithin with a
  // five-second limit.
  for (const Case& c : {Case{test::OddFile::kFifo, "pipe.tap"}, Case{test::OddFile::kFolder, "folder.tap"}}) {
    const std::string path = test::MakeOddFile(c.kind, env.Path(c.name));
    env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kNo));  // do not save the project first
    env.dialogs.Push(ScriptedAnswer::File(path));
    test::RunWithin(5s, std::string("opening a ") + test::OddFileName(c.kind), [&] { Run(25); });
    // The clip added before the loop is still the only one after each failed open.
    EXPECT_EQ(root->SubClipCount(), 1) << c.name;
  }
}

TEST_F(ProjectCommands, OpenAsksToSaveANonEmptyProjectFirst) {
  auto other = Clip::MakeDetachedRoot();
  other->AddSubClip(test::SubArrangement("from file"));
  ASSERT_TRUE(SaveProjectFile(*other, env.Path("other.tap")));
  AddClip();
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kNo));
  env.dialogs.Push(ScriptedAnswer::File(env.Path("other.TXT")));  // the extension is forced
  Run(25);
  ASSERT_EQ(env.dialogs.Asked().size(), 2u);
  // With no media path set, the question shows "Unknown" as the project's name.
  EXPECT_EQ(env.dialogs.Asked()[0].text, "Save Current Project ?\n\n\"Unknown\"");
  EXPECT_EQ(env.dialogs.Asked()[0].buttons, MessageButtons::kYesNoCancel);
  EXPECT_EQ(env.dialogs.Asked()[1].caption, Text(25));
  ASSERT_EQ(root->SubClipCount(), 1);
  EXPECT_EQ(root->SubClip(0)->Name(), "from file");
  EXPECT_EQ(root->Frame()->HelpTopic(), 220);
}

TEST_F(ProjectCommands, CancelAbandonsOpenAndEmptyProjectIsNotAsked) {
  AddClip();
  // Cancel at the save question stops before the file dialog, so only one question is asked.
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kCancel));
  Run(25);
  EXPECT_EQ(env.dialogs.Asked().size(), 1u);
  EXPECT_EQ(root->SubClipCount(), 1);
  root->DeleteSubClip(root->SubClip(0));
  env.dialogs.ClearAsked();
  Run(25);  // empty project: straight to the file dialog (cancelled)
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  EXPECT_EQ(env.dialogs.Asked()[0].kind, QuestionKind::kFile);
}

TEST_F(ProjectCommands, YesSavesToTheKnownPathBeforeGoingOn) {
  AddClip();
  root->SetMediaPath(env.Path("known.tap"));
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kYes));
  // Yes with a known path saves there without a file dialog, and then the command goes on and
  // empties the tree.
  Run(99);
  EXPECT_TRUE(std::filesystem::exists(env.Path("known.tap")));
  EXPECT_EQ(root->SubClipCount(), 0);  // New Project emptied the tree
  // The question text includes the path it will save to.
  EXPECT_NE(env.dialogs.Asked()[0].text.find(env.Path("known.tap")), std::string::npos);
}

TEST_F(ProjectCommands, YesWithoutPathAsksWhereAndACancelAbandons) {
  AddClip();
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kYes));
  // Yes without a path opens the Save As file dialog, and cancelling it abandons the whole
  // command.
  env.dialogs.Push(ScriptedAnswer::Cancel());
  Run(99);
  EXPECT_EQ(root->SubClipCount(), 1);  // abandoned
  ASSERT_EQ(env.dialogs.Asked().size(), 2u);
  EXPECT_EQ(env.dialogs.Asked()[1].caption, Text(27));
}

TEST_F(ProjectCommands, ExampleProjectStartsInTheLanguageSamplesFolder) {
  Run(473);
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  // The starting path is a *.tap pattern under the program folder, so the user picks among the
  // sample projects there.
  EXPECT_EQ(env.dialogs.Asked()[0].path, env.ProgramDir() + "9/samps/*.tap");
  EXPECT_EQ(env.dialogs.Asked()[0].caption, Text(473));
}

TEST_F(ProjectCommands, OpenFromAnAddressFailsWithoutADownloader) {
  AddClip();
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kNo));
  // The text dialog is answered with an address; with no downloader the open fails and the clip
  // stays.
  env.dialogs.Push(ScriptedAnswer::Text("http://example.invalid/show.tap"));
  Run(654);
  ASSERT_EQ(env.dialogs.Asked().size(), 2u);
  EXPECT_EQ(env.dialogs.Asked()[1].kind, QuestionKind::kText);
  // The address dialog starts filled with kMakerAddress.
  EXPECT_EQ(env.dialogs.Asked()[1].path, kMakerAddress);
  EXPECT_EQ(root->SubClipCount(), 1);
}

TEST_F(ProjectCommands, RevertToSavedReloadsWithoutAQuestion) {
  AddClip();
  const std::string path = env.Path("r.tap");
  root->SetMediaPath(path);
  ASSERT_TRUE(SaveProjectFile(*root, path));
  AddClip();
  // Reverting reloads the saved one-clip file, dropping the clip added after saving, and asks
  // nothing even though the project holds clips.
  Run(306);
  EXPECT_EQ(root->SubClipCount(), 1);
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

TEST_F(ProjectCommands, UndoAsksFirst) {
  AddClip();
  root->Apply();
  // The track changes after Apply and is marked pending, so undo has a change to take back.
  root->SubClip(0)->Record().track = 5;
  root->SetPending(true);
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kNo));
  // No to the undo question keeps the change.
  Run(343);
  EXPECT_EQ(root->SubClip(0)->Record().track, 5);
  EXPECT_EQ(env.dialogs.Asked().back().text, Text(692));
  // This time pending is set on the sub-clip; Yes takes it back to its state at Apply, track 0.
  root->SubClip(0)->SetPending(true);
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kYes));
  Run(343);
  EXPECT_EQ(root->SubClip(0)->Record().track, 0);
}

TEST(CommandLineProject, SaysWhyAProjectCannotBeReadAndDropsWhatWasReadInPart) {
  test::TestEnv env;
  auto good = Clip::MakeDetachedRoot();
  good->AddSubClip(PlainClip("c", 0, 1000));
  const std::string whole_path = env.Path("whole.tap");
  ASSERT_TRUE(SaveProjectFile(*good, whole_path));
  const std::string whole = env.ReadFile(whole_path);
  auto deep = Clip::MakeDetachedRoot();
  Clip* level = deep.get();
  // The chain is kMaxNesting + 2 levels of sub-arrangements, two past the limit.
  for (int i = 0; i < kMaxNesting + 2; ++i) {
    level->AddSubClip(test::SubArrangement("level"));
    level = level->SubClip(0);
  }
  ASSERT_TRUE(SaveProjectFile(*deep, env.Path("deep.tap")));
  // The whole file less its last byte, so reading starts well and breaks before the end.
  env.WriteFile(env.Path("cut.tap"), whole.substr(0, whole.size() - 1));
  env.WriteFile(env.Path("notes.tap"), "these are my notes, not a project");
  struct Case {
    const char* file;
    StringId text;    // 0: opened without a word
    int clips_after;  // a file not read leaves the project as it was; one read in part leaves none
  };
  for (const Case c :
       {Case{"missing.tap", kTextCannotOpenProject, 1}, Case{"notes.tap", kTextNotAProject, 1},
        Case{"cut.tap", kTextProjectDamaged, 0}, Case{"deep.tap", kTextProjectTooDeep, 0}, Case{"whole.tap", 0, 1}}) {
    // Each case starts from a fresh root holding one "before" clip, so clips_after shows whether
    // the old project survived.
    auto root = Clip::MakeDetachedRoot();
    root->AddSubClip(PlainClip("before", 0, 500));
    const std::size_t asked = env.dialogs.Asked().size();
    // True only when the file opened, which is the case with no message text.
    EXPECT_EQ(OpenCommandLineProjectSayingWhy(root.get(), env.Path(c.file)), c.text == 0) << c.file;
    if (c.text == 0) {
      EXPECT_EQ(env.dialogs.Asked().size(), asked) << c.file;
      EXPECT_EQ(root->SubClipCount(), 1) << c.file;
      continue;
    }
    ASSERT_EQ(env.dialogs.Asked().size(), asked + 1) << c.file;
    // The message holds both the reason's text and the file's name.
    EXPECT_NE(env.dialogs.Asked().back().text.find(Text(c.text)), std::string::npos) << c.file;
    EXPECT_NE(env.dialogs.Asked().back().text.find(c.file), std::string::npos) << c.file;
    EXPECT_EQ(root->SubClipCount(), c.clips_after) << c.file;
  }
  // Names that are no project names are passed over without a word, as before.
  auto root = Clip::MakeDetachedRoot();
  // Both return false: one name has another extension, and the other is only the extension.
  EXPECT_FALSE(OpenCommandLineProjectSayingWhy(root.get(), env.Path("movie.avi")));
  EXPECT_FALSE(OpenCommandLineProjectSayingWhy(root.get(), ".tap"));
}

}  // namespace
}  // namespace corvex

#include "app/help_viewer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/global_settings.h"
#include "app/ids.h"
#include "platform/ini_file.h"
#include "platform/page_painter.h"
#include "platform/page_surface.h"
#include "tests/support/fake_window.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

constexpr int kCharWidth = 6;
constexpr int kLineHeight = 10;
/// A character the fixed measure cannot measure.
constexpr char kUnmeasurable = '\x7f';

/// Every character kCharWidth wide, every text kLineHeight high; a text holding kUnmeasurable has no size.
class FixedMeasure : public HelpTextMeasure {
 public:
  std::optional<TextExtent> Measure(std::string_view text) const override {
    if (text.find(kUnmeasurable) != std::string_view::npos) return std::nullopt;
    return TextExtent{static_cast<int>(text.size()) * kCharWidth, kLineHeight};
  }
};

/// A viewer attached with real services over a temporary program folder, laid out with the fixed measure.
class HelpViewerTest : public ::testing::Test {
 protected:
  HelpViewerTest() {
    app = std::make_unique<Application>(&window, SurfaceManager::Create, 0x409);
    attached = viewer.AttachHelpViewer(nullptr, app->Surfaces(), app.get(), "http://help.example/", env.ProgramDir(),
                                       kPictureHelpBackground);
    SetTextArea(300, 200);
  }
  /// Gives the viewer a page area whose text area is `width` × `height`.
  void SetTextArea(int width, int height) {
    viewer.SetPageArea(Rect{0, 0, width, height});
    const Rect got = viewer.TextArea();
    viewer.SetPageArea(Rect{0, 0, 2 * width - got.Width(), 2 * height - got.Height()});
    ASSERT_EQ(viewer.TextArea().Width(), width);
    ASSERT_EQ(viewer.TextArea().Height(), height);
  }
  /// Writes the topic file of `topic` with `text` as its value.
  std::string WriteTopic(StringId topic, const std::string& text) {
    return env.WriteFile(viewer.TopicFilePath(topic), "[Corvex]\ntext=" + text + "\n");
  }
  void LayOut() { viewer.LayOutContent(measure); }

  test::TestEnv env;
  test::FakeWindow window{640, 480};
  std::unique_ptr<Application> app;
  HelpViewer viewer;
  FixedMeasure measure;
  bool attached = false;
};

TEST(HelpWords, SplitAtWhiteSpaceWithTrailingSpaceDropped) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"one two <br>", {"one", "two", "<br>"}},
      {"  lead\tand\n\ntrail \t\r\n", {"lead", "and", "trail"}},
      {"", {}},
      {" \t\n ", {}},
      {"x", {"x"}},
      {"a<br>b", {"a<br>b"}},  // a line break is a word of its own, not part of one
  };
  for (const Case& c : cases) EXPECT_EQ(SplitHelpWords(c.text), c.words) << '"' << c.text << '"';
}

TEST(HelpWords, TheLastWordTakesTheRestUnchanged) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "w" + std::to_string(i) + (i % 3 == 0 ? "  \t" : " ");
  const std::vector<std::string> words = SplitHelpWords(text);
  ASSERT_EQ(words.size(), 1024u);
  EXPECT_EQ(words[0], "w0");
  EXPECT_EQ(words[1022], "w1022");
  // From w1023 on the text stays as it was, inner blanks and tabs included; only the trailing blank goes.
  const std::size_t from = text.find("w1023 ");
  std::string rest = text.substr(from);
  rest.pop_back();
  EXPECT_EQ(words[1023], rest);
  EXPECT_EQ(words[1023].substr(0, 14), "w1023  \tw1024 ");
  // Exactly 1024 words need no rest: the last is a word like the others.
  std::string exact;
  for (int i = 0; i < 1024; ++i) exact += "v" + std::to_string(i) + " ";
  const auto exact_words = SplitHelpWords(exact);
  ASSERT_EQ(exact_words.size(), 1024u);
  EXPECT_EQ(exact_words.back(), "v1023");
}

TEST(HelpTree, ListsAsBuiltIn) {
  ASSERT_NE(HelpSubTopics(kCmdHelpHome), nullptr);
  EXPECT_EQ(*HelpSubTopics(kCmdHelpHome), (std::vector<StringId>{353, 605, 606, 153, 641, 477}));
  EXPECT_EQ(HelpRelatedTopics(kCmdHelpHome), nullptr);
  // Topic 79 names 84 twice and 375 names 57 twice; both are kept.
  const auto* formats = HelpSubTopics(kTopicVideoFormat);
  ASSERT_NE(formats, nullptr);
  EXPECT_EQ(std::count(formats->begin(), formats->end(), 84), 2);
  const auto* options = HelpSubTopics(375);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->size(), 20u);
  EXPECT_EQ(std::count(options->begin(), options->end(), 57), 2);
  // An empty list is a list; a topic without a row has none; ids outside the table find nothing.
  ASSERT_NE(HelpSubTopics(kTopicArrangementWindow), nullptr);
  EXPECT_TRUE(HelpSubTopics(kTopicArrangementWindow)->empty());
  for (StringId outside : {0, -1, 1024, 100000, 2}) {
    EXPECT_EQ(HelpSubTopics(outside), nullptr) << outside;
    EXPECT_EQ(HelpRelatedTopics(outside), nullptr) << outside;
  }
  EXPECT_EQ(*HelpRelatedTopics(601), (std::vector<StringId>{600}));
  EXPECT_EQ(*HelpRelatedTopics(kCmdChangeText), *HelpSubTopics(kMenuSkin));
}

TEST(HelpCommands, EveryHelpCommandIsWritten) {
  EXPECT_EQ(UnwrittenHelpCommands(), (std::vector<StringId>{}));
}

TEST_F(HelpViewerTest, AttachingMakesAnEmptyUsableViewer) {
  EXPECT_TRUE(attached);
  EXPECT_TRUE(viewer.EditAllowed());
  EXPECT_EQ(viewer.CurrentTopic(), 0);
  EXPECT_EQ(viewer.HomeTopic(), kCmdHelpHome);
  EXPECT_EQ(viewer.WebBase(), "http://help.example/");
  EXPECT_EQ(viewer.BackButton().Caption(), kCmdBack);
  EXPECT_TRUE(viewer.GetRect().IsEmpty());  // nothing shown: the viewer takes no room on the page
  HelpViewer without_services;
  EXPECT_FALSE(without_services.AttachHelpViewer(nullptr, nullptr, nullptr, "", env.ProgramDir(), 0));
  EXPECT_FALSE(without_services.EditAllowed());
}

TEST_F(HelpViewerTest, TextComesFromTheTopicFileElseTheStringTable) {
  WriteTopic(kCmdBack, "from  the file");
  struct Case {
    StringId topic;
    bool from_file;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {kCmdBack, true, {"from", "the", "file"}},
      {kCmdHelpHome, false, {"Help", "Home"}},  // no topic file
      {kTopicUntitled605, false, {}},           // no text anywhere: an empty page with its lists
      {1024, false, {}},                        // beyond the string ids
      {-7, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viewer.ShowTopic(c.topic), 1);
    EXPECT_EQ(viewer.CurrentTopic(), c.topic);
    EXPECT_EQ(viewer.FromFile(), c.from_file) << c.topic;
    EXPECT_EQ(viewer.Words(), c.words) << c.topic;
    LayOut();
  }
  EXPECT_EQ(viewer.CaptionControl().Caption(), -7);
  // The file name: language folder, "h", seven digits, ".txt".
  EXPECT_EQ(viewer.TopicFilePath(kCmdBack), env.ProgramDir() + "9/h0000642.txt");
}

TEST_F(HelpViewerTest, DamagedOrEmptyTopicFilesFallBack) {
  struct Case {
    const char* name;
    std::string content;
    bool from_file;
  };
  std::string binary("\0\x01\xff[Corvex\x00]\ntext\0=\xfe\n", 20);
  const Case cases[] = {
      {"empty value", "[Corvex]\ntext=\n", false},
      {"other section", "[Other]\ntext=words\n", false},
      {"no section", "text=words\n", false},
      {"binary", binary, false},
      {"empty file", "", false},
      {"larger than any settings file", "[Corvex]\ntext=" + std::string(kMaxIniFileSize, 'a') + "\n", false},
      {"plain", "[corvex]\nTEXT=  kept words  \n", true},
  };
  for (const Case& c : cases) {
    env.WriteFile(viewer.TopicFilePath(kCmdBack), c.content);
    viewer.ShowTopic(kCmdBack);
    EXPECT_EQ(viewer.FromFile(), c.from_file) << c.name;
    if (!c.from_file) {
      EXPECT_EQ(viewer.Words(), (std::vector<std::string>{"Back"})) << c.name;
    }
    LayOut();
  }
}

TEST_F(HelpViewerTest, ALongTopicFileIsCutToTheTextBuffer) {
  std::string many;
  while (many.size() < 3 * kHelpTextSize) many += "abcdefg ";
  WriteTopic(kCmdBack, many);
  viewer.ShowTopic(kCmdBack);
  EXPECT_TRUE(viewer.FromFile());
  EXPECT_EQ(viewer.RawText().size(), static_cast<std::size_t>(kHelpTextSize - 1));
  EXPECT_EQ(viewer.Words().size(), 1024u);
  LayOut();
}

TEST_F(HelpViewerTest, LayoutWrapsAtTheTextAreaWidth) {
  // Boxes hold the word and one blank: "aa" 18, "bbb" 24, "cccc" 30, "dd" 18 pixels.
  WriteTopic(kCmdBack, "aa bbb cccc dd");
  struct Box {
    int x, y;
  };
  struct Case {
    int width;
    std::vector<Box> boxes;
    int text_height;
  };
  const Case cases[] = {
      {100, {{0, 0}, {18, 0}, {42, 0}, {72, 0}}, 10},
      {90, {{0, 0}, {18, 0}, {42, 0}, {72, 0}}, 10},  // 72 + 18 = 90 still fits
      {60, {{0, 0}, {18, 0}, {0, 10}, {30, 10}}, 20},
      {45, {{0, 0}, {18, 0}, {0, 10}, {0, 20}}, 30},
      {5, {{0, 0}, {0, 10}, {0, 20}, {0, 30}}, 40},  // a word wider than the area still starts a line
  };
  for (const Case& c : cases) {
    SetTextArea(c.width, 200);
    viewer.ShowTopic(kCmdBack);
    LayOut();
    ASSERT_EQ(viewer.Boxes().size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(viewer.Boxes()[i].x, c.boxes[i].x) << c.width << " word " << i;
      EXPECT_EQ(viewer.Boxes()[i].y, c.boxes[i].y) << c.width << " word " << i;
      EXPECT_EQ(viewer.Boxes()[i].height, kLineHeight);
    }
    EXPECT_EQ(viewer.Boxes()[2].width, 30);
    EXPECT_EQ(viewer.TextHeight(), c.text_height) << c.width;
    EXPECT_EQ(viewer.ScrollRange(), 0);
  }
}

TEST_F(HelpViewerTest, LineBreaksAndUnmeasurableWords) {
  const std::string odd{'o', kUnmeasurable};
  WriteTopic(kCmdBack, "one two <br> " + odd + " three");
  viewer.ShowTopic(kCmdBack);
  LayOut();
  ASSERT_EQ(viewer.Words().size(), 5u);
  const auto& b = viewer.Boxes();
  EXPECT_EQ(b[1].y, 0);      // "two" ends the first line
  EXPECT_EQ(b[2].width, 0);  // the break has an empty box
  EXPECT_EQ(b[3].width, 0);  // so has a word that cannot be measured, which moves nothing
  EXPECT_EQ(b[4].x, 0);
  EXPECT_EQ(b[4].y, kLineHeight);
  // The break adds its height and the next line adds its own.
  EXPECT_EQ(viewer.TextHeight(), 3 * kLineHeight);
}

TEST_F(HelpViewerTest, SubTopicsFollowTheTextAsLinks) {
  WriteTopic(kCmdHelpHome, "welcome");
  viewer.ShowTopic(kCmdHelpHome);
  LayOut();
  const auto& lines = viewer.Lines();
  ASSERT_EQ(lines.size(), 7u);
  // Text 10, two blank lines, the heading at three blanks, one blank line, then the links at six blanks.
  EXPECT_EQ(lines[0].text, "Sub Topic(s)");
  EXPECT_FALSE(lines[0].link);
  EXPECT_EQ(lines[0].x, 3 * kCharWidth);
  EXPECT_EQ(lines[0].y, 3 * kLineHeight);
  const std::vector<StringId> expected{353, 605, 606, 153, 641, 477};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(lines[i + 1].link);
    EXPECT_EQ(lines[i + 1].topic, expected[i]);
    EXPECT_EQ(lines[i + 1].x, 6 * kCharWidth);
    EXPECT_EQ(lines[i + 1].y, static_cast<int>(5 + i) * kLineHeight);
    EXPECT_EQ(lines[i + 1].text, Text(expected[i]));
  }
  EXPECT_EQ(viewer.TextHeight(), 11 * kLineHeight);
  // A topic with both lists shows the sub-topics, then the related topics.
  viewer.ShowTopic(kTopicRectangle);
  LayOut();
  ASSERT_EQ(viewer.Lines().size(), 1u + 4u + 1u + 4u);
  EXPECT_EQ(viewer.Lines()[5].text, "Related Topic(s)");
  EXPECT_EQ(viewer.Lines()[9].topic, 424);
  // Topic 79 shows "480 / 360" twice.
  viewer.ShowTopic(kTopicVideoFormat);
  LayOut();
  int shown = 0;
  for (const HelpLine& l : viewer.Lines()) shown += l.topic == 84 ? 1 : 0;
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Text(84), "480 / 360");
}

TEST_F(HelpViewerTest, VariableInformationOnlyForTheVariableBeingEdited) {
  viewer.SetVariableInfo(kCmdBack, {"Minimum = 0.000", "Maximum = 1.000", "Default = 0.500", "Current Count = 0",
                                    "one too many", "two too many", "three too many"});
  viewer.ShowTopic(kCmdBack);
  LayOut();
  ASSERT_EQ(viewer.Lines().size(), 1u + kHelpVariableLines);
  EXPECT_EQ(viewer.Lines()[0].text, "Variable Information");
  EXPECT_EQ(viewer.Lines()[1].text, "Minimum = 0.000");
  EXPECT_FALSE(viewer.Lines()[1].link);
  viewer.ShowTopic(kCmdHelpHome);
  LayOut();
  EXPECT_EQ(viewer.Lines()[0].text, "Sub Topic(s)");
}

TEST_F(HelpViewerTest, LinksAreHitByCoordinates) {
  SetTextArea(300, 65);
  WriteTopic(kCmdHelpHome, "welcome");
  viewer.ShowTopic(kCmdHelpHome);
  LayOut();
  const Rect ta = viewer.TextArea();
  const HelpLine first = viewer.Lines()[1];  // "The Arrangement Window" at y 50
  const int lx = ta.left + first.x;
  const int ly = ta.top + first.y;
  struct Case {
    int scroll;
    int x, y;
    StringId expected;
  };
  const Case cases[] = {
      {0, lx, ly, 353},
      {0, lx + first.width - 1, ly + kLineHeight - 1, 353},
      {0, lx + first.width, ly, 0},  // right of the link
      {0, lx - 1, ly, 0},            // left of it
      {0, lx, ly + kLineHeight, 0},  // 605 has no text: its link is empty and cannot be hit
      {0, ta.left + 3 * kCharWidth, ta.top + 3 * kLineHeight, 0},  // the heading is no link
      {0, lx, ta.bottom, 0},                                       // below the text area: links there are cut off
      {20, lx, ly - 20, 353},                                      // scrolled up by 20
      {20, lx, ly + 10, 153},
      {20, lx, ly + 20, 0},  // under the area's bottom
  };
  for (const Case& c : cases) {
    viewer.SetScrollOffset(c.scroll);
    ASSERT_EQ(viewer.ScrollOffset(), c.scroll);
    EXPECT_EQ(viewer.LinkAt(c.x, c.y), c.expected) << c.scroll << " " << c.x << "," << c.y;
  }
  // A click on a link shows its topic; the pointer over it shows the link cursor.
  viewer.SetScrollOffset(0);
  viewer.OnMouse(&window, WM_MOUSEMOVE, lx, ly, 0);
  EXPECT_EQ(window.cursor, CursorShape::kHand);
  viewer.OnMouse(&window, WM_MOUSEMOVE, lx - 1, ly, 0);
  EXPECT_EQ(window.cursor, CursorShape::kArrow);
  EXPECT_EQ(viewer.OnMouse(&window, WM_LBUTTONDOWN, lx, ly, 0), kResultRedraw);
  EXPECT_EQ(viewer.CurrentTopic(), 353);
  EXPECT_EQ(viewer.History(), (std::vector<StringId>{kCmdHelpHome}));
}

TEST_F(HelpViewerTest, BackGoesThroughTheHistory) {
  for (StringId t : {10, 20, 20, 30}) viewer.ShowTopic(t);
  EXPECT_EQ(viewer.History(), (std::vector<StringId>{20, 10}));  // the same topic twice adds nothing
  struct Step {
    int flags;
    StringId shown;
  };
  const Step steps[] = {{kResultRedraw, 20}, {kResultRedraw, 10}, {0, 10}, {0, 10}};
  for (const Step& s : steps) {
    EXPECT_EQ(viewer.Back(), s.flags);
    EXPECT_EQ(viewer.CurrentTopic(), s.shown);
  }
  EXPECT_TRUE(viewer.History().empty());
  // Back does not push: going back to 20 and showing 30 again leaves only 20 behind.
  viewer.ShowTopic(20);
  viewer.ShowTopic(30);
  int flags = 0;
  EXPECT_TRUE(viewer.OnCommand(nullptr, kCmdBack, &flags));
  EXPECT_EQ(flags, kResultRedraw);
  EXPECT_EQ(viewer.CurrentTopic(), 20);
  EXPECT_EQ(viewer.History(), (std::vector<StringId>{10}));
}

TEST_F(HelpViewerTest, HistoryKeepsTheNewest256) {
  for (StringId t = 1; t <= 300; ++t) viewer.ShowTopic(t);
  const std::vector<StringId> history = viewer.History();
  ASSERT_EQ(history.size(), 256u);
  EXPECT_EQ(history.front(), 299);
  EXPECT_EQ(history.back(), 44);
  // Hiding keeps the history but does not push what was shown.
  viewer.ShowTopic(0);
  EXPECT_EQ(viewer.History().front(), 299);
  int backs = 0;
  while (viewer.Back() != 0) ++backs;
  EXPECT_EQ(backs, 256);
  EXPECT_EQ(viewer.CurrentTopic(), 44);
}

TEST_F(HelpViewerTest, HomeShowsTheHomeTopic) {
  viewer.ShowTopic(kCmdBack);
  EXPECT_EQ(viewer.Home(), kResultRedraw);
  EXPECT_EQ(viewer.CurrentTopic(), kCmdHelpHome);
  EXPECT_FALSE(viewer.GetRect().IsEmpty());
  viewer.ShowTopic(0);
  EXPECT_TRUE(viewer.GetRect().IsEmpty());
  int flags = 0;
  EXPECT_TRUE(viewer.OnCommand(nullptr, kCmdHelpHome, &flags));
  EXPECT_EQ(flags, kResultRedraw);
  EXPECT_EQ(viewer.CurrentTopic(), kCmdHelpHome);
  EXPECT_EQ(viewer.History(), (std::vector<StringId>{kCmdBack}));
}

TEST_F(HelpViewerTest, ScrollingStaysWithinTheRange) {
  SetTextArea(60, 50);
  std::string text;
  for (int i = 0; i < 30; ++i) text += "word <br> ";
  WriteTopic(kCmdBack, text);
  viewer.ShowTopic(kCmdBack);
  LayOut();
  const int range = viewer.TextHeight() - 50;
  ASSERT_GT(range, 0);
  EXPECT_EQ(viewer.ScrollRange(), range);
  struct Case {
    int asked, kept, flags;
  };
  const Case cases[] = {{-5, 0, 0},
                        {10, 10, kResultRedraw},
                        {10, 10, 0},
                        {range, range, kResultRedraw},
                        {range + 1000, range, 0},
                        {0, 0, kResultRedraw}};
  for (const Case& c : cases) {
    EXPECT_EQ(viewer.SetScrollOffset(c.asked), c.flags) << c.asked;
    EXPECT_EQ(viewer.ScrollOffset(), c.kept) << c.asked;
  }
  // The scroll bar: a button down captures, moves map the pointer's height onto the range, the button up
  // releases.
  const Rect bar = viewer.ScrollBar();
  const int x = bar.left + 1;
  EXPECT_EQ(viewer.OnMouse(&window, WM_LBUTTONDOWN, x, bar.top, 0) & kResultCapture, kResultCapture);
  EXPECT_EQ(viewer.ScrollOffset(), 0);
  viewer.OnMouse(&window, WM_MOUSEMOVE, x, bar.top + bar.Height() / 2, 0);
  EXPECT_EQ(viewer.ScrollOffset(), range * (bar.Height() / 2) / bar.Height());
  viewer.OnMouse(&window, WM_MOUSEMOVE, x + 500, bar.bottom + 500, 0);  // far outside: the end
  EXPECT_EQ(viewer.ScrollOffset(), range);
  viewer.OnMouse(&window, WM_MOUSEMOVE, x, bar.top - 500, 0);
  EXPECT_EQ(viewer.ScrollOffset(), 0);
  EXPECT_EQ(viewer.OnMouse(&window, WM_LBUTTONUP, x, bar.bottom, 0) & kResultRelease, kResultRelease);
  EXPECT_EQ(viewer.ScrollOffset(), range);
  viewer.OnMouse(&window, WM_MOUSEMOVE, x, bar.top, 0);  // no longer captured
  EXPECT_EQ(viewer.ScrollOffset(), range);
  // A shorter area later keeps the offset within the new range; a new topic starts at the top.
  SetTextArea(60, 50 + range - 5);
  LayOut();
  EXPECT_EQ(viewer.ScrollOffset(), 5);
  viewer.ShowTopic(kCmdHelpHome);
  EXPECT_EQ(viewer.ScrollOffset(), 0);
}

TEST_F(HelpViewerTest, CloseAreaAndBackButtonByMouse) {
  viewer.ShowTopic(10);
  viewer.ShowTopic(kCmdBack);
  const Rect back = viewer.BackButton().GetRect();
  ASSERT_FALSE(back.IsEmpty());
  viewer.OnMouse(&window, WM_LBUTTONDOWN, back.left + 1, back.top + 1, 0);
  viewer.OnMouse(&window, WM_LBUTTONUP, back.left + 1, back.top + 1, 0);
  EXPECT_EQ(viewer.CurrentTopic(), 10);
  const Rect close = viewer.CloseArea();
  EXPECT_EQ(viewer.OnMouse(&window, WM_LBUTTONDOWN, close.left, close.top, 0), kResultRedraw);
  EXPECT_EQ(viewer.CurrentTopic(), 0);
  EXPECT_EQ(viewer.OnMouse(&window, WM_LBUTTONDOWN, close.left, close.top, 0), 0);  // hidden: takes nothing
}

TEST_F(HelpViewerTest, EditingATopicMakesItsFileAndOpensIt) {
  EXPECT_FALSE(viewer.EditTopicFile());  // nothing shown yet
  EXPECT_TRUE(env.opened.empty());
  int flags = 0;
  EXPECT_FALSE(viewer.OnCommand(nullptr, kCmdEdit, &flags));
  viewer.ShowTopic(kCmdBack);
  const std::string path = viewer.TopicFilePath(kCmdBack);
  ASSERT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(viewer.EditTopicFile());
  EXPECT_EQ(env.opened, (std::vector<std::string>{path}));
  EXPECT_EQ(env.ReadFile(path), "[Corvex]\ntext=\n");
  // An existing file is opened as it is.
  WriteTopic(kCmdBack, "mine");
  EXPECT_TRUE(viewer.OnCommand(nullptr, kCmdEdit, &flags));
  EXPECT_EQ(env.ReadFile(path), "[Corvex]\ntext=mine\n");
  EXPECT_EQ(env.opened.size(), 2u);
  // The new empty file leaves the string-table text in place until the user writes one.
  viewer.ShowTopic(kCmdHelpHome);
  viewer.EditTopicFile();
  viewer.ShowTopic(kCmdHelpHome);
  EXPECT_FALSE(viewer.FromFile());
  EXPECT_EQ(viewer.Words(), (std::vector<std::string>{"Help", "Home"}));
  // A viewer that could not be attached edits nothing.
  HelpViewer unattached;
  unattached.ShowTopic(kCmdBack);
  EXPECT_FALSE(unattached.EditTopicFile());
  EXPECT_EQ(env.opened.size(), 3u);
}

TEST_F(HelpViewerTest, APageIsDrawnWithTextLinksAndBackground) {
  PageSurface page;
  ASSERT_TRUE(page.Resize(480, 360));
  page.Fill(0xFF000000u);
  viewer.SetPageArea(Rect{20, 20, 460, 340});
  WriteTopic(kCmdHelpHome,
             "Welcome to the help of Corvex. Every control has a topic: point at it and press F1. <br> "
             "The topics below lead on; Back returns to the topic before.");
  viewer.ShowTopic(kCmdHelpHome);
  {
    PagePainter painter(page);
    ASSERT_TRUE(painter.IsActive());
    EXPECT_EQ(viewer.Paint(painter), 1);
  }
  ASSERT_FALSE(viewer.Lines().empty());
  // Links in their colour, text in black over the light grey fill (no background picture here).
  int link = 0, ink = 0, fill = 0;
  const Rect ta = viewer.TextArea();
  for (int y = ta.top; y < ta.bottom; ++y) {
    for (int x = ta.left; x < ta.right; ++x) {
      const std::uint32_t p = page.PixelAt(x, y);
      const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                b = static_cast<int>(p & 0xFF);
      link += b > r + 80 && b > g + 80 ? 1 : 0;
      ink += r < 64 && g < 64 && b < 64 ? 1 : 0;
      fill += p == 0xFFC0C0C0u ? 1 : 0;
    }
  }
  EXPECT_GT(link, 20);
  EXPECT_GT(ink, 20);
  EXPECT_GT(fill, ta.Width() * ta.Height() / 2);
  EXPECT_EQ(page.PixelAt(5, 5), 0xFF000000u);  // outside the viewer's area
  if (const char* shot = std::getenv("CORVEX_HELP_SCREENSHOT")) {
    QImage(reinterpret_cast<const uchar*>(page.Bits()), page.Width(), page.Height(), page.BytePitch(),
           QImage::Format_ARGB32)
        .save(shot);
  }
  // Hidden, it draws nothing.
  viewer.ShowTopic(0);
  PagePainter painter(page);
  EXPECT_EQ(viewer.Paint(painter), 0);
}

}  // namespace
}  // namespace corvex

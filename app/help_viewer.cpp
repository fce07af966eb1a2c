/*
 * Implements HelpViewer, a page control that shows one help topic at a time. Its text comes from a
 * per-language topic file or, failing that, the string table, and is word-wrapped into the text
 * area with blocks of sub-topic and related-topic links taken from kTopicTree. A topic of 0 means
 * the viewer is closed. ShowTopic and Back load text and words, Layout places the caption, back
 * and close buttons, text area and scroll bar, and Paint reruns the content layout with the
 * painter's font before drawing. OnMouse and OnCommand turn clicks and commands into topic
 * changes, scrolling, history steps or editing the topic file.
 */
#include "app/help_viewer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "app/global_settings.h"
#include "app/surface_manager.h"
#include "app/version.h"
#include "platform/ini_file.h"
#include "platform/page_painter.h"
#include "platform/picture_file.h"
#include "platform/system.h"

namespace corvex {

namespace {

// Key of the topic text inside the topic file's section named after the product; EditTopicFile
// writes the same section and key.
constexpr const char* kTopicKey = "text";
// Letter and extension passed to HelpFileName, so topic 42 in language 9 is "9/h0000042.txt" under
// the local base.
constexpr char kTopicLetter = 'h';
constexpr const char* kTopicExtension = ".txt";
constexpr std::uint32_t kFillColour = 0xFFC0C0C0u;  // light grey under the text where no picture is
constexpr std::uint32_t kTextColour = 0xFF000000u;
constexpr std::uint32_t kLinkColour = 0xFF0000C0u;
constexpr std::uint32_t kFrameLight = 0xFFFFFFFFu;
constexpr std::uint32_t kFrameDark = 0xFF606060u;
// Pixel sizes Layout uses for the title bar buttons, the scroll bar and the gaps between parts.
constexpr int kButtonHeight = 20;
constexpr int kBackWidth = 60;
constexpr int kBarWidth = 14;
constexpr int kGap = 2;

/// One row of the built-in topic tree: a topic, its sub-topics and its related topics (nothing: no list).
struct TopicRow {
  StringId topic;
  // nullopt and an empty list differ: TopicTree stores any list that is present, so an empty one
  // still blocks a later row for the same topic.
  std::optional<std::vector<StringId>> sub;
  std::optional<std::vector<StringId>> related;
};

constexpr std::nullopt_t kNone = std::nullopt;

using Topics = std::vector<StringId>;

/// The skin commands all relate to each other.
Topics SkinCommands() {
  return {kCmdChangeText,
          kCmdChangePicture,
          kCmdChangeForegroundColour,
          kCmdChangeBackgroundColour,
          kCmdRemovePicture,
          kCmdRemoveForegroundColour,
          kCmdRemoveBackgroundColour,
          kCmdCopyImage,
          kCmdSaveImage,
          kCmdLoadSkin,
          kCmdSaveSkinAs,
          kCmdResetSkin};
}

// clang-format off
const TopicRow kTopicTree[] = {
    // topic                  sub-topics                                              related topics
    {kCmdHelpHome, Topics{kTopicArrangementWindow, kTopicUntitled605, kTopicUntitled606, kTopicRectangles, kTopicTables, kCmdPreferences}, kNone},
    {kTopicArrangementWindow, Topics{}, Topics{}},
    {kCmdPreferences, Topics{pref::kLanguage, kCmdLoadSkin, kCmdSaveSkinAs, kCmdSaveComposite, kCmdSaveSourceFrame, kCmdCopyComposite, kCmdCopySourceFrame, kMenuSkin}, kNone},
    {kMenuSkin, Topics{kCmdChangeText, kCmdChangePicture, kCmdChangeForegroundColour, kCmdChangeBackgroundColour, kCmdRemovePicture, kCmdRemoveForegroundColour, kCmdRemoveBackgroundColour, kCmdCopyImage, kCmdSaveImage, kCmdLoadSkin, kCmdSaveSkinAs, kCmdResetSkin}, kNone},
    {kCmdChangeText, kNone, SkinCommands()},
    {kCmdChangeForegroundColour, kNone, SkinCommands()},
    {kCmdChangePicture, kNone, SkinCommands()},
    {kCmdChangeBackgroundColour, kNone, SkinCommands()},
    {kCmdRemovePicture, kNone, SkinCommands()},
    {kCmdRemoveForegroundColour, kNone, SkinCommands()},
    {kCmdRemoveBackgroundColour, kNone, SkinCommands()},
    {kCmdCopyImage, kNone, SkinCommands()},
    {kCmdSaveImage, kNone, SkinCommands()},
    {kCmdLoadSkin, kNone, SkinCommands()},
    {kCmdSaveSkinAs, kNone, SkinCommands()},
    {kCmdResetSkin, kNone, SkinCommands()},
    {pref::kLanguage, Topics{kCmdLanguageEnglish, kCmdLanguageGerman}, Topics{kCmdLanguageDefault}},
    {kTopicTables, Topics{kTopicVideoFormat, kCmdFrameRate, kCmdAudioFormat, kTopicUntitled605, kTopicUntitled606}, kNone},
    {kTopicVideoFormat, Topics{kVideo160x120, kVideo240x180, kVideo320x240, kVideo352x240, kVideo352x288, kVideo400x300, kVideo480x360, kVideo640x480, kVideo800x600, kVideo480x360, kVideoDvNtsc, kVideoDvPal}, kNone},
    {kCmdFrameRate, Topics{kRate1Fps, kRate2Fps, kRate5Fps, kRate10Fps, kRate15Fps, kRate20Fps, kRate24Fps, kRate25Fps, kRate30Fps}, kNone},
    {kCmdAudioFormat, Topics{kAudio8BitMono11k, kAudio8BitStereo11k, kAudio8BitMono22k, kAudio8BitStereo22k, kAudio16BitMono22k, kAudio16BitStereo22k, kAudio16BitMono44k, kAudio16BitStereo44k}, kNone},
    {kTopicRectangles, Topics{kTopicRectangle, kHeadingSourceRectangle, kHeadingDestinationRectangle, kHeadingEffectRectangle}, Topics{kTopicRectangles, kHeadingSourceRectangle, kHeadingDestinationRectangle, kHeadingEffectRectangle}},
    {kTopicRectangle, Topics{kTopicRectangleEdge1, kTopicRectangleEdge2, kTopicRectangleEdge3, kTopicRectangleEdge4}, Topics{kTopicRectangles, kHeadingSourceRectangle, kHeadingDestinationRectangle, kHeadingEffectRectangle}},
    {kHeadingSourceRectangle, Topics{kVarSourceLeft, kVarSourceTop, kVarSourceRight, kVarSourceBottom}, Topics{kTopicRectangle, kHeadingDestinationRectangle, kHeadingEffectRectangle, kTopicRectangles}},
    {kHeadingDestinationRectangle, Topics{kVarDestLeft, kVarDestTop, kVarDestRight, kVarDestBottom}, Topics{kTopicRectangle, kHeadingSourceRectangle, kHeadingEffectRectangle, kTopicRectangles}},
    {kHeadingEffectRectangle, Topics{kVarEffectLeft, kVarEffectTop, kVarEffectRight, kVarEffectBottom}, Topics{kTopicRectangle, kHeadingSourceRectangle, kHeadingDestinationRectangle, kTopicRectangles}},
    {kTopicRectangleEdge1, kNone, Topics{kTopicRectangle}},
    {kTopicRectangleEdge2, kNone, Topics{kTopicRectangle}},
    {kTopicRectangleEdge3, kNone, Topics{kTopicRectangle}},
    {kTopicRectangleEdge4, kNone, Topics{kTopicRectangle}},
    {kVarSourceLeft, kNone, Topics{kHeadingSourceRectangle}},
    {kVarSourceTop, kNone, Topics{kHeadingSourceRectangle}},
    {kVarSourceRight, kNone, Topics{kHeadingSourceRectangle}},
    {kVarSourceBottom, kNone, Topics{kHeadingSourceRectangle}},
    {kVarDestLeft, kNone, Topics{kHeadingDestinationRectangle}},
    {kVarDestTop, kNone, Topics{kHeadingDestinationRectangle}},
    {kVarDestRight, kNone, Topics{kHeadingDestinationRectangle}},
    {kVarDestBottom, kNone, Topics{kHeadingDestinationRectangle}},
    {kVarEffectLeft, kNone, Topics{kHeadingEffectRectangle}},
    {kVarEffectTop, kNone, Topics{kHeadingEffectRectangle}},
    {kVarEffectRight, kNone, Topics{kHeadingEffectRectangle}},
    {kVarEffectBottom, kNone, Topics{kHeadingEffectRectangle}},
    {rect::kOptions, Topics{rect::kReset, rect::kSnapMenu, rect::kMoveOutsideMenu, rect::kPasteAspectRatio, rect::kLeftToLeft, rect::kRightToRight, rect::kTopToTop, rect::kBottomToBottom, rect::kToCenter, rect::kToWidth, rect::kToHeight, rect::kBeyondLeft, rect::kBeyondRight, rect::kBeyondTop, rect::kBeyondBottom, rect::kBeyondTopLeft, rect::kBeyondTopRight, rect::kBeyondBottomLeft, rect::kBeyondBottomRight, rect::kReset}, Topics{kCmdEdit, rect::kCopy, rect::kPaste, rect::kGotoPrevious, rect::kGotoNext, rect::kUseStartToEnd, kCmdChainDelete, rect::kDeletePrevious, rect::kDeleteFollowing}},
    {kCmdEdit, Topics{rect::kCopy, rect::kPaste, kCmdCut}, Topics{rect::kGotoPrevious, rect::kGotoNext, rect::kUseStartToEnd, kCmdChainDelete, rect::kDeletePrevious, rect::kDeleteFollowing}},
    {kCmdCut, kNone, Topics{rect::kCopy, rect::kPaste, kCmdEdit}},
    {rect::kCopy, kNone, Topics{kCmdCut, rect::kPaste, kCmdEdit}},
    {rect::kPaste, kNone, Topics{rect::kCopy, kCmdCut, kCmdEdit}},
    {kCmdPreviousKeyFrame, kNone, Topics{kCmdNextKeyFrame, kHeadingEffectVariables}},
    {kCmdNextKeyFrame, kNone, Topics{kCmdPreviousKeyFrame, kHeadingEffectVariables}},
    {kHeadingEffectVariables, Topics{kCmdEdit, kCmdLanguageDefault, kTopicUntitled126, kTopicUntitled127, kCmdChainDelete, rect::kDeletePrevious, rect::kDeleteFollowing, kTopicUntitled225, kHeadingEffectRectangle}, Topics{kCmdPreviousKeyFrame, kCmdNextKeyFrame}},
    {kHeadingClipVariables, Topics{kVarClipTimeMapper, kVarPreEffectOpacity, kHeadingFont, kHeadingForegroundColour, kHeadingBackgroundColour, kHeadingSourceRectangle, kHeadingDestinationRectangle, kCmdEdit, kCmdLanguageDefault, kTopicUntitled126, kTopicUntitled127, kCmdChainDelete, rect::kDeletePrevious, rect::kDeleteFollowing, kTopicUntitled225, kHeadingEffectRectangle}, Topics{kCmdPreviousKeyFrame, kCmdNextKeyFrame}},
    {kHeadingFont, Topics{kVarFontSize, kVarFontWeight, kVarItalic, kVarUnderlined, kTopicUntitled405, kTopicUntitled406, kTopicUntitled403, kTopicUntitled404}, Topics{kHeadingForegroundColour, kHeadingBackgroundColour}},
    {kHeadingForegroundColour, Topics{kVarForegroundRed, kVarForegroundGreen, kVarForegroundBlue, kVarForegroundAlpha}, Topics{kTopicColour, kVarKeyRed, kVarKeyGreen, kVarKeyBlue, kTopicUntitled415}},
    {kHeadingBackgroundColour, Topics{kVarBackgroundRed, kVarBackgroundGreen, kVarBackgroundBlue, kVarBackgroundAlpha}, Topics{kTopicColour, kVarKeyRed, kVarKeyGreen, kVarKeyBlue, kTopicUntitled415}},
    {kTopicColour, Topics{kVarKeyRed, kVarKeyGreen, kVarKeyBlue, kTopicUntitled415}, Topics{kHeadingForegroundColour, kHeadingBackgroundColour}},
};
// clang-format on

/// The tree by topic id, built once from the table: the first list given for a topic counts, and rows for
/// topics outside the string ids are left out.
struct TopicTree {
  // Pointers into kTopicTree, which lives for the whole program, so they stay valid; index 0 and
  // ids without a row hold nullptr.
  std::array<const std::vector<StringId>*, kStringSlots + 1> sub{};
  std::array<const std::vector<StringId>*, kStringSlots + 1> related{};
  TopicTree() {
    for (const TopicRow& row : kTopicTree) {
      if (row.topic < 1 || row.topic > kStringSlots) continue;
      const auto i = static_cast<std::size_t>(row.topic);
      if (row.sub && !sub[i]) sub[i] = &*row.sub;
      if (row.related && !related[i]) related[i] = &*row.related;
    }
  }
};

const TopicTree& Tree() {
  static const TopicTree tree;
  return tree;
}

bool IsBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

/// Measures with the painter's font.
class PainterMeasure : public HelpTextMeasure {
 public:
  explicit PainterMeasure(const PagePainter& painter) : painter_(painter) {}
  std::optional<TextExtent> Measure(std::string_view text) const override {
    const Point size = painter_.TextSize(text);
    // A non-positive height marks text that cannot be measured; layout then skips the word or
    // falls back to the blank's height.
    if (size.y <= 0) return std::nullopt;
    return TextExtent{size.x, size.y};
  }

 private:
  const PagePainter& painter_;
};

std::uint32_t Opaque(std::int32_t rgb, std::uint32_t fallback) {
  // Sets the alpha byte, e.g. 0x123456 becomes 0xFF123456; kNoColour gives the fallback instead.
  return rgb == kNoColour ? fallback : 0xFF000000u | static_cast<std::uint32_t>(rgb);
}

}  // namespace

// Trailing blanks are trimmed first, so the last word, which keeps the rest of the text, ends in
// text and not in space.
std::vector<std::string> SplitHelpWords(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  std::vector<std::string> words;
  std::size_t i = 0;
  while (static_cast<int>(words.size()) < kHelpMaxWords) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    // Example with a limit of 3: "a b  c d" gives "a", "b" and "c d", with the inner blanks of the
    // last word kept.
    if (static_cast<int>(words.size()) == kHelpMaxWords - 1) {
      // The last word keeps the rest as it is, so nothing of a long text is lost.
      words.emplace_back(text.substr(i));
      break;
    }
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    words.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

const std::vector<StringId>* HelpSubTopics(StringId topic) {
  if (topic < 1 || topic > kStringSlots) return nullptr;
  // Ids outside 1..kStringSlots give nullptr rather than indexing past the arrays.
  return Tree().sub[static_cast<std::size_t>(topic)];
}

const std::vector<StringId>* HelpRelatedTopics(StringId topic) {
  if (topic < 1 || topic > kStringSlots) return nullptr;
  return Tree().related[static_cast<std::size_t>(topic)];
}

std::vector<StringId> UnwrittenHelpCommands() {
  return {};
}

Rect HelpPageArea(const Rect& page) {
  constexpr int kMargin = 8;
  constexpr int kHelpLineHeight = 24;
  // The right half of the page, inset 8 pixels with 24 more kept at the bottom; an 800x600 page at
  // the origin gives {400, 8, 792, 568}.
  return Rect{page.left + page.Width() / 2, page.top + kMargin, page.right - kMargin,
              page.bottom - kHelpLineHeight - kMargin};
}

HelpViewer::HelpViewer() {
  // Reserved for the longest text ReadProfileString is asked to return.
  text_.reserve(kHelpTextSize);
}

bool HelpViewer::AttachHelpViewer(Element* root, SurfaceManager* surfaces, Application* application,
                                  std::string web_base, std::string local_base, StringId background) {
  web_base_ = std::move(web_base);
  local_base_ = std::move(local_base);
  background_ = background;
  // Starts closed, before attaching, so Paint draws nothing until a topic is shown.
  ShowTopic(0);
  const bool attached = Attach(root, surfaces, application, kCmdHelpHome, kHelpViewerHelp);
  caption_control_.Attach(this, surfaces, application, kCmdHelpHome, kHelpViewerHelp);
  back_button_.Attach(this, surfaces, application, kCmdBack, kCmdBack);
  // Editing topic files is allowed only when the viewer and both child controls attached.
  edit_allowed_ = attached && caption_control_.IsValid() && back_button_.IsValid();
  return edit_allowed_;
}

std::string HelpViewer::TopicFilePath(StringId topic) const {
  return local_base_ + Settings().HelpFileName(kTopicLetter, topic, kTopicExtension);
}

void HelpViewer::LoadText(StringId t) {
  lines_.clear();
  boxes_.clear();
  scroll_offset_ = 0;
  // An empty or missing file value falls back to the topic's string-table text; from_file_ records
  // which one is shown.
  text_ = ReadProfileString(TopicFilePath(t), kProductName, kTopicKey, "", kHelpTextSize);
  from_file_ = !text_.empty();
  if (!from_file_) text_ = Text(t);
  words_ = SplitHelpWords(text_);
  // The caption control names the topic shown.
  caption_control_.Attach(this, surface_manager_, application_, t, kHelpViewerHelp);
}

void HelpViewer::PushHistory(StringId previous) {
  // Shifts entries one place toward the end, dropping the oldest, and puts the newest at index 0;
  // the count stops at kHelpHistorySize.
  std::move_backward(history_.begin(), history_.end() - 1, history_.end());
  history_[0] = previous;
  history_count_ = std::min(history_count_ + 1, kHelpHistorySize);
}

int HelpViewer::ShowTopic(StringId t) {
  const StringId previous = current_;
  current_ = t;
  lines_.clear();
  boxes_.clear();
  words_.clear();
  text_.clear();
  scroll_offset_ = 0;
  scroll_range_ = 0;
  text_height_ = 0;
  // rect_ follows area_ only while a topic is open.
  rect_ = t != 0 ? area_ : Rect{};
  if (t == 0) return 1;
  LoadText(t);
  // Only a real change of topic is remembered: closing (t = 0) pushes nothing, and neither does
  // opening from the closed state, since previous is then 0.
  if (previous != 0 && previous != t) PushHistory(previous);
  return 1;
}

int HelpViewer::Back() {
  // An empty history, or a zero at its head, clears the count and returns 0 so nothing is redrawn.
  if (history_count_ == 0 || history_[0] == 0) {
    history_count_ = 0;
    return 0;
  }
  const StringId a = history_[0];
  // Pops the newest entry; the topic being left is not pushed, so Back only walks backwards.
  std::move(history_.begin() + 1, history_.end(), history_.begin());
  history_.back() = 0;
  --history_count_;
  current_ = a;
  rect_ = area_;
  LoadText(a);
  return kResultRedraw;
}

int HelpViewer::Home() {
  // Goes through ShowTopic, so the topic left is pushed onto the history; a home_ of 0 closes the
  // viewer.
  ShowTopic(home_);
  return kResultRedraw;
}

bool HelpViewer::EditTopicFile() {
  if (!edit_allowed_ || current_ == 0) return false;
  const std::string path = TopicFilePath(current_);
  // A missing file is created with its folders and a stub holding the section and an empty text
  // key, so the editor opens the layout LoadText reads.
  if (!FileExists(path)) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // A file that cannot be made is still handed on: the editor says why it cannot open it.
    std::ofstream out(path, std::ios::binary);
    if (out) out << '[' << kProductName << "]\n" << kTopicKey << "=\n";
  }
  return ShellOpen(path);
}

void HelpViewer::SetVariableInfo(StringId topic, const std::vector<std::string>& lines) {
  variable_topic_ = topic;
  variable_lines_.clear();
  for (const std::string& line : lines) {
    // At most kHelpVariableLines lines of at most kHelpVariableLineSize characters are kept;
    // LayOutContent shows them only while variable_topic_ is the current topic.
    if (static_cast<int>(variable_lines_.size()) == kHelpVariableLines) break;
    variable_lines_.push_back(line.substr(0, kHelpVariableLineSize));
  }
}

std::vector<StringId> HelpViewer::History() const {
  // Newest first, history_count_ entries long.
  return std::vector<StringId>(history_.begin(), history_.begin() + history_count_);
}

void HelpViewer::AddBlock(const HelpTextMeasure& measure, StringId heading, const std::vector<std::string>& texts,
                          const std::vector<StringId>& topics) {
  const auto blank = measure.Measure(" ");
  const int s = blank ? blank->width : 0;
  const int line_height = blank ? blank->height : 0;
  // Each line takes its measured size and advances text_height_, which is both the next line's y
  // and the running total; an unmeasured text gets width 0 and the blank's height.
  auto add = [&](StringId topic, int x, const std::string& text, bool link) {
    const auto size = measure.Measure(text);
    HelpLine line{topic, x, text_height_, size ? size->width : 0, size ? size->height : line_height, text, link};
    text_height_ += line.height;
    lines_.push_back(std::move(line));
  };
  // Two blank lines come before the heading at an indent of three blanks, then one blank line,
  // then the entries at six.
  text_height_ += 2 * line_height;
  add(0, 3 * s, Text(heading), false);
  text_height_ += line_height;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // An entry is a link only if it has a topic at the same index, so the variable-info block,
    // passed no topics, holds plain text.
    const bool link = i < topics.size();
    add(link ? topics[i] : 0, 6 * s, texts[i], link);
  }
}

void HelpViewer::LayOutContent(const HelpTextMeasure& measure) {
  lines_.clear();
  // Every word gets a box, so boxes_ and words_ stay index-aligned for Paint; words that cannot be
  // measured keep the box assign gave them.
  boxes_.assign(words_.size(), HelpWordBox{});
  text_height_ = 0;
  const int width = text_area_.Width();
  const auto blank = measure.Measure(" ");
  const int s = blank ? blank->width : 0;
  int line_width = 0;
  int y = 0;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const auto size = measure.Measure(words_[i]);
    if (!size) continue;
    const int h = size->height;
    HelpWordBox& box = boxes_[i];
    // A line-break word moves y down one line and starts the next word at the left edge.
    if (words_[i] == kHelpLineBreak) {
      y += h;
      text_height_ += h;
      line_width = 0;
      continue;
    }
    const int w = size->width + s;
    // The first word on a line is placed whatever its width, and only later words can wrap;
    // text_height_ grows once per line, by the height of the word that starts it.
    if (line_width == 0) {
      text_height_ += h;
      box = HelpWordBox{0, y, w, h};
      line_width = w;
    } else if (line_width + w > width) {
      // Example with width 100, s = 4 and words 30, 40 and 30 wide (34, 44 and 34 with the blank):
      // x = 0 and 34 on the first line, then 78 + 34 = 112 > 100 wraps the third to x = 0 below.
      y += h;
      text_height_ += h;
      box = HelpWordBox{0, y, w, h};
      line_width = w;
    } else {
      box = HelpWordBox{line_width, y, w, h};
      line_width += w;
    }
  }
  if (variable_topic_ != 0 && current_ == variable_topic_) {
    AddBlock(measure, kHeadingVariableInfo, variable_lines_, {});
  }
  auto add_links = [&](StringId heading, const std::vector<StringId>* topics) {
    if (!topics || topics->empty()) return;
    std::vector<std::string> texts;
    for (StringId t : *topics) texts.push_back(Text(t));
    AddBlock(measure, heading, texts, *topics);
  };
  add_links(kHeadingSubTopics, HelpSubTopics(current_));
  add_links(kHeadingRelatedTopics, HelpRelatedTopics(current_));
  // The scroll range is how far the content exceeds the text area; the offset is clamped again
  // because a relayout can shrink the range.
  scroll_range_ = std::max(0, text_height_ - text_area_.Height());
  scroll_offset_ = std::clamp(scroll_offset_, 0, scroll_range_);
}

int HelpViewer::SetScrollOffset(int offset) {
  const int kept = std::clamp(offset, 0, scroll_range_);
  // Returns 0 when the clamped offset is unchanged, so callers skip the redraw.
  if (kept == scroll_offset_) return 0;
  scroll_offset_ = kept;
  return kResultRedraw;
}

StringId HelpViewer::LinkAt(int x, int y) const {
  // Outside the text area nothing is a link, so lines scrolled out of view cannot be clicked.
  if (current_ == 0 || !text_area_.Contains(x, y)) return 0;
  for (const HelpLine& line : lines_) {
    if (!line.link) continue;
    const int left = text_area_.left + line.x;
    // Line positions are relative to the content top, so the scroll offset is subtracted to get
    // window coordinates.
    const int top = text_area_.top + line.y - scroll_offset_;
    if (Rect{left, top, left + line.width, top + line.height}.Contains(x, y)) return line.topic;
  }
  return 0;
}

void HelpViewer::SetPageArea(const Rect& area) {
  Layout(area.left, area.top, area.right, area.bottom);
}

Rect HelpViewer::Layout(int left, int top, int right, int bottom) {
  area_ = Rect{left, top, right, bottom};
  rect_ = current_ != 0 ? area_ : Rect{};
  // Example: with kGap 2 and kButtonHeight 20 the top bar ends 22 pixels below top; close is the
  // 20-pixel square 2 in from the right, back is 60 wide to its left, and the caption takes the
  // rest.
  const int bar_bottom = top + kGap + kButtonHeight;
  close_area_ = Rect{right - kGap - kButtonHeight, top + kGap, right - kGap, bar_bottom};
  const Rect back{close_area_.left - kGap - kBackWidth, top + kGap, close_area_.left - kGap, bar_bottom};
  back_button_.SetRect(back);
  caption_control_.SetRect(Rect{left + kGap, top + kGap, back.left - kGap, bar_bottom});
  // The button frame takes one pixel on each side of the text.
  text_area_ = Rect{left + kGap + 1, bar_bottom + kGap + 1, right - kGap - kBarWidth - kGap - 1, bottom - kGap - 1};
  // The bar runs from text_area_.right + 3 to right - 2, which is kBarWidth (14) pixels, and one
  // pixel beyond the text area vertically to cover its frame.
  scroll_bar_ = Rect{text_area_.right + 1 + kGap, text_area_.top - 1, right - kGap, text_area_.bottom + 1};
  return area_;
}

int HelpViewer::Paint(PagePainter& painter) {
  if (current_ == 0 || area_.IsEmpty()) return 0;
  // The content layout is redone on each paint with the painter's font, so wrapping follows the
  // current size and font.
  LayOutContent(PainterMeasure(painter));
  GlobalSettings& s = Settings();
  // Text and fill colours come from the help background skin, falling back to kTextColour and
  // kFillColour when the skin sets none.
  const std::uint32_t ink = Opaque(s.SkinColour(kPictureHelpBackground, pref::kSkinForeground), kTextColour);
  const std::uint32_t face = Opaque(s.SkinColour(kPictureHelpBackground, pref::kSkinBackground), kFillColour);
  painter.FillRect(area_, 0xFF404858u);
  // The text area sits in a sunken button frame.
  const Rect frame{text_area_.left - 1, text_area_.top - 1, text_area_.right + 1, text_area_.bottom + 1};
  // The frame's right and bottom edges are exclusive, hence the - 1 on those lines.
  painter.Line(Point{frame.left, frame.top}, Point{frame.right - 1, frame.top}, kFrameDark);
  painter.Line(Point{frame.left, frame.top}, Point{frame.left, frame.bottom - 1}, kFrameDark);
  painter.Line(Point{frame.left, frame.bottom - 1}, Point{frame.right - 1, frame.bottom - 1}, kFrameLight);
  painter.Line(Point{frame.right - 1, frame.top}, Point{frame.right - 1, frame.bottom - 1}, kFrameLight);
  const Rect caption = caption_control_.GetRect();
  painter.FillRect(caption, face);
  painter.DrawText(Rect{caption.left + 4, caption.top, caption.right, caption.bottom}, Text(current_), ink);
  back_button_.Paint(painter);
  painter.FillRect(close_area_, 0xFF505868u);
  painter.FrameRect(close_area_, 0xFFC0C0C0u);
  painter.DrawText(close_area_, "x", 0xFFFFFFFFu, TextAlign::kCenter);
  if (text_area_.IsEmpty()) return 1;
  Surface* picture = surface_manager_ ? surface_manager_->Picture(background_) : nullptr;
  // Tiles the background picture under the text, with face passed as the fill colour; picture is
  // null when no surface manager is set.
  TileSurface(picture, painter.Page(), text_area_, face);
  painter.SetClip(text_area_);
  // Turns content coordinates into a window rectangle and returns an empty one when it misses the
  // text area, so off-screen words are skipped; the clip trims partly visible ones.
  auto visible = [this](int x, int y, int w, int h) {
    const Rect r{text_area_.left + x, text_area_.top + y - scroll_offset_, text_area_.left + x + w,
                 text_area_.top + y - scroll_offset_ + h};
    const bool meets = r.left < text_area_.right && text_area_.left < r.right && r.top < text_area_.bottom &&
                       text_area_.top < r.bottom;
    return meets ? r : Rect{};
  };
  for (std::size_t i = 0; i < words_.size() && i < boxes_.size(); ++i) {
    const HelpWordBox& b = boxes_[i];
    const Rect r = visible(b.x, b.y, b.width, b.height);
    if (!r.IsEmpty()) painter.DrawText(r, words_[i], ink);
  }
  for (const HelpLine& line : lines_) {
    const Rect r = visible(line.x, line.y, line.width, line.height);
    if (!r.IsEmpty()) painter.DrawText(r, line.text, line.link ? kLinkColour : ink);
  }
  painter.ClearClip();
  painter.FillRect(scroll_bar_, 0xFF808890u);
  if (scroll_range_ > 0 && scroll_bar_.Height() > 0) {
    const int span = scroll_bar_.Height();
    // Thumb size and position are proportional. Example: a 200-pixel bar, a 150-pixel text area
    // and 600 pixels of text give a 50-pixel thumb; with range 450 and offset 225 it sits 150 *
    // 225 / 450 = 75 pixels down.
    const int thumb = std::max(8, span * text_area_.Height() / std::max(1, text_height_));
    const int top =
        scroll_bar_.top + static_cast<int>(static_cast<long long>(span - thumb) * scroll_offset_ / scroll_range_);
    painter.FillRect(Rect{scroll_bar_.left + 1, top, scroll_bar_.right - 1, top + thumb}, 0xFFE0E4ECu);
  }
  return 1;
}

int HelpViewer::ScrollTo(int y) {
  const int span = scroll_bar_.Height();
  if (span <= 0) return 0;
  // The reverse of the thumb position: y 100 pixels down a 200-pixel bar with range 450 gives
  // offset 225; long long keeps the product from overflowing.
  const long long along = std::clamp(y - scroll_bar_.top, 0, span);
  return SetScrollOffset(static_cast<int>(along * scroll_range_ / span));
}

int HelpViewer::OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  // While closed the viewer takes no mouse input and returns 0.
  if (current_ == 0) return 0;
  HostWindow* host = HostFor(window);
  // A drag started in the scroll bar keeps following y until either button is released, and the
  // release adds kResultRelease.
  if (scrolling_) {
    if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) {
      scrolling_ = false;
      return ScrollTo(y) | kResultRelease;
    }
    if (message == WM_MOUSEMOVE) return ScrollTo(y);
    return 0;
  }
  // A child holding the capture gets every message first, then whichever child control is under
  // the pointer.
  if (Element* captured = CapturedChild()) return DelegateMouse(captured, captured, window, message, x, y, keys);
  for (Control* child : {static_cast<Control*>(&back_button_), &caption_control_}) {
    if (child->GetRect().Contains(x, y)) {
      return DelegateMouse(child, child, window, message, x, y, keys);
    }
  }
  switch (message) {
    case WM_MOUSEMOVE:
      if (host) host->SetCursor(LinkAt(x, y) != 0 ? CursorShape::kHand : CursorShape::kArrow);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A press in the bar jumps to that position and asks for kResultCapture, so the scrolling_
      // branch above receives the following moves.
      if (scroll_bar_.Contains(x, y)) {
        scrolling_ = true;
        ScrollTo(y);
        return kResultCapture | kResultRedraw;
      }
      if (close_area_.Contains(x, y)) {
        ShowTopic(0);
        return kResultRedraw;
      }
      // A link opens its topic through ShowTopic, which pushes the current one onto the history.
      if (const StringId topic = LinkAt(x, y); topic != 0) {
        ShowTopic(topic);
        return kResultRedraw;
      }
      return 0;
    default: return Control::OnMouse(window, message, x, y, keys);
  }
}

bool HelpViewer::OnCommand(HostWindow* window, StringId command, int* out_flags) {
  int flags = 0;
  switch (command) {
    case kCmdHelpHome: flags = Home(); break;
    case kCmdBack: flags = Back(); break;
    case kCmdEdit:
      // Edit while closed is left unhandled, so other handlers can take it.
      if (current_ == 0) return false;
      EditTopicFile();
      flags = kResultRedraw;
      break;
    default: return Control::OnCommand(window, command, out_flags);
  }
  if (out_flags) *out_flags = flags;
  return true;
}

}  // namespace corvex

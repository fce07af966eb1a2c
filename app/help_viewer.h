// HelpViewer: the program's hypertext help. Shows a topic's text word-wrapped, the information of the variable
// being edited, and clickable sub-topic and related-topic lists from the built-in topic tree; keeps a history
// for "Back" and lets the user write a topic's text into a per-language topic file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/element.h"
#include "app/ids.h"

namespace corvex {

/// Characters a topic text holds at most (a topic file's value is cut to one less).
inline constexpr int kHelpTextSize = 8192;
/// Words a topic is split into at most; the last one takes the rest of the text.
inline constexpr int kHelpMaxWords = 1024;
/// Entries the history keeps at most.
inline constexpr int kHelpHistorySize = 256;
/// Lines of variable information shown at most.
inline constexpr int kHelpVariableLines = 6;
/// Characters of one variable-information line at most.
inline constexpr int kHelpVariableLineSize = 255;
/// The word that ends a line inside a topic text.
inline constexpr std::string_view kHelpLineBreak = "<br>";

/// Splits a topic text into words: trailing white space goes, words are runs of non-white characters, and
/// the 1024th word is the rest of the text unchanged.
std::vector<std::string> SplitHelpWords(std::string_view text);

/// The sub-topics of `topic` in the built-in tree; nullptr when it has no list (or is outside 1 … 1023).
const std::vector<StringId>* HelpSubTopics(StringId topic);
/// The related topics of `topic`; nullptr when it has no list.
const std::vector<StringId>* HelpRelatedTopics(StringId topic);

/// Commands of the help page that are not written yet and do nothing (none now: "Email Support" is the
/// program's own, through the internet layer).
std::vector<StringId> UnwrittenHelpCommands();

/// The part of a page the help viewer covers while it shows a topic: the right half, clear of the page's
/// edges and of the help line along the bottom.
Rect HelpPageArea(const Rect& page);

/// Width and height of a text in pixels.
struct TextExtent {
  int width = 0;
  int height = 0;
};

/// Measures texts for the layout: the page's font when drawing, a fixed measure in tests.
class HelpTextMeasure {
 public:
  virtual ~HelpTextMeasure() = default;
  /// The size of `text`; nothing when it cannot be measured.
  virtual std::optional<TextExtent> Measure(std::string_view text) const = 0;
};

/// Where one word of the text sits, relative to the text area's top left before scrolling; the box holds the
/// word and one blank. An empty box for "<br>" and for words that could not be measured.
struct HelpWordBox {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
};

/// A line below the text: a heading, a variable-information line or a link (topic not 0).
struct HelpLine {
  StringId topic = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;
  bool link = false;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
};

/// The one help viewer of the program, embedded in the root's page.
class HelpViewer : public Control {
 public:
  HelpViewer();

  /// Stores the bases and the background key, clears the current topic and attaches the viewer with its
  /// caption control and "Back" button to `root`; true when the viewer is usable (editing allowed).
  bool AttachHelpViewer(Element* root, SurfaceManager* surfaces, Application* application, std::string web_base,
                        std::string local_base, StringId background);
  /// Shows topic `t` (0 hides the viewer); the previous topic goes onto the history. Returns 1.
  int ShowTopic(StringId t);
  /// Shows the newest history entry without pushing; 0x80, or 0 when the history is empty.
  int Back();
  /// Shows the home topic; 0x80.
  int Home();
  /// Makes the topic file of the shown topic when it is missing and opens it in the desktop's editor;
  /// false before a topic is shown or when editing is not allowed.
  bool EditTopicFile();
  /// The variable the variables panel edits: its topic and its information lines, shown when that topic is.
  void SetVariableInfo(StringId topic, const std::vector<std::string>& lines);

  /// Places the words and the lines below them for the text area's width, as drawing does.
  void LayOutContent(const HelpTextMeasure& measure);
  /// Scrolls to `offset`, kept within 0 … ScrollRange(); returns 0x80 when it moved.
  int SetScrollOffset(int offset);
  /// The topic of the link at client point (x, y), scrolled and cut to the text area; 0 when none.
  StringId LinkAt(int x, int y) const;

  /// The page area the viewer covers while it shows a topic; the text area, close area, scroll bar and the
  /// child controls are placed inside it.
  void SetPageArea(const Rect& area);
  Rect Layout(int left, int top, int right, int bottom) override;
  int Paint(PagePainter& painter) override;
  int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) override;
  /// 591 "Help Home", 642 "Back" and 224 "Edit" (while a topic is shown).
  bool OnCommand(HostWindow* window, StringId command, int* out_flags) override;

  StringId CurrentTopic() const { return current_; }
  StringId HomeTopic() const { return home_; }
  bool FromFile() const { return from_file_; }
  bool EditAllowed() const { return edit_allowed_; }
  const std::string& WebBase() const { return web_base_; }
  const std::string& LocalBase() const { return local_base_; }
  /// The topic file of `topic`: local base + language folder + "h" + seven digits + ".txt".
  std::string TopicFilePath(StringId topic) const;
  const std::string& RawText() const { return text_; }
  const std::vector<std::string>& Words() const { return words_; }
  const std::vector<HelpWordBox>& Boxes() const { return boxes_; }
  const std::vector<HelpLine>& Lines() const { return lines_; }
  int TextHeight() const { return text_height_; }
  int ScrollOffset() const { return scroll_offset_; }
  int ScrollRange() const { return scroll_range_; }
  /// The history, newest first.
  std::vector<StringId> History() const;
  const Rect& TextArea() const { return text_area_; }
  const Rect& CloseArea() const { return close_area_; }
  const Rect& ScrollBar() const { return scroll_bar_; }
  const Control& CaptionControl() const { return caption_control_; }
  const PushButton& BackButton() const { return back_button_; }

 private:
  /// Reads the topic's text (topic file, else the string table) and splits it.
  void LoadText(StringId t);
  void PushHistory(StringId previous);
  /// Adds the heading and the lines of one block below the content.
  void AddBlock(const HelpTextMeasure& measure, StringId heading, const std::vector<std::string>& texts,
                const std::vector<StringId>& topics);
  int ScrollTo(int y);

  std::string web_base_;
  std::string local_base_;
  StringId background_ = 0;
  bool edit_allowed_ = false;
  StringId current_ = 0;
  bool from_file_ = false;
  StringId home_ = kCmdHelpHome;
  std::string text_;
  std::vector<std::string> words_;
  std::vector<HelpWordBox> boxes_;
  std::vector<HelpLine> lines_;
  StringId variable_topic_ = 0;
  std::vector<std::string> variable_lines_;
  int text_height_ = 0;
  int scroll_offset_ = 0;
  int scroll_range_ = 0;
  std::array<StringId, kHelpHistorySize> history_{};
  int history_count_ = 0;
  Rect area_;
  Rect text_area_;
  Rect close_area_;
  Rect scroll_bar_;
  bool scrolling_ = false;
  Control caption_control_;
  PushButton back_button_;
};

}  // namespace corvex

// Every question the program asks the user goes through this interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvex {

/// Button sets of a message box.
enum class MessageButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
/// Icon of a message box.
enum class MessageIcon { kNone, kInformation, kWarning, kError, kQuestion };
/// The button the user pressed.
enum class MessageAnswer { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

/// 0x00RRGGBB as the colour chooser's 0x00BBGGRR, and back: red and blue change places, the top byte goes.
constexpr std::uint32_t ExchangeRedBlue(std::uint32_t c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

/// One entry of a pop-up menu: a command id with its label, a separator, or a submenu.
struct MenuItem {
  MenuItem() = default;
  MenuItem(int command, std::string text, std::vector<MenuItem> items = {})
      : id(command), label(std::move(text)), submenu(std::move(items)) {}

  int id = 0;  ///< command (and label) id; 0 for a separator
  std::string label;
  std::vector<MenuItem> submenu;  ///< non-empty: the item opens this submenu
  /// The key that runs the entry, in portable key-sequence text ("Ctrl+S", "Del"); empty for none.
  std::string shortcut;
  bool checked = false;
  bool enabled = true;
  bool IsSeparator() const { return id == 0 && submenu.empty(); }
};

/// A file dialog request; `path` gives the initial folder and name and receives the choice.
struct FileRequest {
  std::string title;
  std::string pattern;  ///< such as "*.tap"; the title is also the first filter's description
  std::string path;
  bool save = false;
};

/// The dialog layer: a Qt implementation for the program, a scripted one for tests and headless runs.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual MessageAnswer MessageBox(const std::string& caption, const std::string& text, MessageButtons buttons,
                                   MessageIcon icon) = 0;
  /// Open dialogs accept only an existing file in an existing folder; save dialogs ask before overwriting.
  /// True when the user confirmed; then `request.path` holds the chosen path.
  virtual bool AskFile(FileRequest& request) = 0;
  virtual std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                             const std::string& initial) = 0;
  virtual std::optional<double> AskNumber(const std::string& caption, const std::string& prompt, double initial,
                                          double minimum, double maximum) = 0;
  /// Shows a pop-up menu at the pointer; the chosen id, or 0 when the menu was dismissed.
  virtual int PopupMenu(const std::vector<MenuItem>& items) = 0;
  /// Colour chooser on the desktop's colour values, 0x00BBGGRR (red in the low byte); nothing when the user
  /// cancelled.
  virtual std::optional<std::uint32_t> ChooseColour(std::uint32_t initial) = 0;
};

}  // namespace corvex

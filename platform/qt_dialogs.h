// The dialog layer over Qt Widgets.
#pragma once

#include "platform/dialogs.h"

namespace corvex {

/// Message boxes, file, text and number questions, pop-up menus and the colour chooser as Qt dialogs.
class QtDialogs : public Dialogs {
 public:
  MessageAnswer MessageBox(const std::string& caption, const std::string& text, MessageButtons buttons,
                           MessageIcon icon) override;
  bool AskFile(FileRequest& request) override;
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& initial) override;
  std::optional<double> AskNumber(const std::string& caption, const std::string& prompt, double initial,
                                  double minimum, double maximum) override;
  int PopupMenu(const std::vector<MenuItem>& items) override;
  std::optional<std::uint32_t> ChooseColour(std::uint32_t initial) override;
};

/// The Qt name filters of a file request: "title (pattern)" and "All Files (*.*) (*)".
std::string QtFileFilters(const FileRequest& request);

}  // namespace corvex

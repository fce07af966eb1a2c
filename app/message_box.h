// Message boxes and file questions in the program's own words (StringIds), over the dialog layer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/string_table.h"
#include "platform/dialogs.h"

namespace corvex {

/// The dialog layer of this run; a scripted one that cancels everything until another is installed.
Dialogs& AppDialogs();
/// Installs the dialog layer (not owned); nullptr goes back to the cancelling default.
void InstallDialogs(Dialogs* dialogs);

/// A message box with the texts of two ids, an OK button and the information icon.
void ShowMessage(StringId caption, StringId text);
/// A message box with the caption "Hallo!" and an OK button.
void ShowPlainMessage(const std::string& text);
/// One row of an error table; a table ends at a zero code or a missing text.
struct ErrorText {
  long code;
  const char* text;
};
/// Shows the text listed for `code` ("Unknown Error" when it is not listed) and returns it.
std::string ShowErrorCode(const ErrorText* table, long code);

/// Characters a file path may hold, including the terminating zero.
inline constexpr std::size_t kMaxPath = 260;
/// The file dialog: `title` is also the description of the first filter, then "All Files (*.*)".
/// `path` gives the initial file and folder and receives the choice. 1 when confirmed, 0 otherwise.
int AskFile(const std::string& title, const std::string& pattern, std::string& path, bool save);

}  // namespace corvex

/*
 * Sends the program's message boxes and file questions through one installed dialog layer, or
 * through a scripted one on stderr while none is installed. Every helper here goes through
 * AppDialogs, so InstallDialogs redirects all of them at once.
 */
#include "app/message_box.h"

#include <iostream>

#include "app/global_settings.h"
#include "platform/scripted_dialogs.h"

namespace corvex {

namespace {
// A function-local static, so the pointer is ready before any installer runs, whatever the order
// of static initialisation.
Dialogs*& Installed() {
  static Dialogs* dialogs = nullptr;
  return dialogs;
}
}  // namespace

Dialogs& AppDialogs() {
  if (Installed()) return *Installed();
  // Without a window every question is told on stderr and cancelled.
  static ScriptedDialogs headless(&std::cerr);
  return headless;
}

void InstallDialogs(Dialogs* dialogs) { Installed() = dialogs; }

void ShowMessage(StringId caption, StringId text) {
  AppDialogs().MessageBox(Text(caption), Text(text), MessageButtons::kOk, MessageIcon::kInformation);
}

void ShowPlainMessage(const std::string& text) {
  AppDialogs().MessageBox("Hallo!", text, MessageButtons::kOk, MessageIcon::kNone);
}

std::string ShowErrorCode(const ErrorText* table, long code) {
  std::string text = "Unknown Error";
  // Stops at a null table, a zero code or a null text, and the first matching row wins.
  for (const ErrorText* e = table; e && e->code != 0 && e->text; ++e) {
    if (e->code == code) {
      text = e->text;
      break;
    }
  }
  ShowPlainMessage(text);
  return text;
}

int AskFile(const std::string& title, const std::string& pattern, std::string& path, bool save) {
  // The initial and the chosen path are both cut to 259 characters, leaving room for the
  // terminating zero.
  FileRequest request{title, pattern, path.substr(0, kMaxPath - 1), save};
  if (!AppDialogs().AskFile(request)) return 0;
  path = request.path.substr(0, kMaxPath - 1);
  return 1;
}

}  // namespace corvex

/*
 * Connects the program to the internet: it fills the model's downloader, runs the update check
 * against an address derived from the settings, and opens the maker's pages and support channels.
 * RunUpdateCheck and RunCheckUpdate share CheckForUpdateOfRun and UpgradeQuestion. The first
 * answers with message boxes and result flags, the second with one line and an exit code.
 */
#include "ui/internet_commands.h"

#include <cstdio>
#include <iostream>
#include <string_view>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "app/result_flags.h"
#include "app/version.h"
#include "export/corvex_export.h"
#include "model/project_file.h"
#include "net/internet.h"
#include "net/maker_addresses.h"
#include "net/messenger.h"
#include "net/surf.h"
#include "platform/system.h"

namespace corvex {

// Plug-ins name the maker's site from their own header; it must be the site the program links to.
static_assert(std::string_view(maker::kWebSite) == maker::kHomePage);

void InstallInternet() {
  ProjectDownloader() = AddressDownloads{&DownloadAddress, &DownloadPathFor};
}

FetchResult FetchShowingWait(HostWindow* window, const std::string& address, std::string* local, std::string* reason) {
  // The arrow comes back after the fetch whatever its result; without a window the fetch runs
  // alone.
  if (window) window->SetCursor(CursorShape::kWait);
  const FetchResult result = FetchAddress(address, local, reason);
  if (window) window->SetCursor(CursorShape::kArrow);
  return result;
}

std::string UpdateAddressOfRun() {
  return maker::UpdateAddress(Settings().Store().Read(maker::kUpdateSettingsSection, maker::kUpdateSettingsKey));
}

UpdateCheck CheckForUpdateOfRun() {
  // The version file is fetched to the local path for version.ini and compared with the program's
  // own big and small version.
  return CheckForUpdate(Internet(), UpdateAddressOfRun(), DownloadPathFor("version.ini"), kVersionBig, kVersionSmall);
}

std::string UpgradeQuestion(int big, int small) {
  char text[256];
  // The small part is padded to two digits, so big 2 and small 3 end in "2.03?"; a longer text is
  // cut to the 256-byte buffer.
  std::snprintf(text, sizeof text, "%s %d.%02d?", Text(kTextUpgradeToVersion).c_str(), big, small);
  return text;
}

int RunUpdateCheck(HostWindow* window) {
  if (window) window->SetCursor(CursorShape::kWait);
  const UpdateCheck check = CheckForUpdateOfRun();
  if (window) window->SetCursor(CursorShape::kArrow);
  switch (check.outcome) {
    // A failed check shows nothing here, while --check-update prints its reason.
    case UpdateCheck::Outcome::kFailed: return 0;
    case UpdateCheck::Outcome::kUpToDate:
      AppDialogs().MessageBox(Text(kTextUpToDate), Text(kTextUpToDate), MessageButtons::kOk, MessageIcon::kInformation);
      return kResultRedraw;
    case UpdateCheck::Outcome::kNewer: {
      const MessageAnswer answer = AppDialogs().MessageBox(Text(kTextQuestion), UpgradeQuestion(check.big, check.small),
                                                           MessageButtons::kYesNo, MessageIcon::kQuestion);
      if (answer != MessageAnswer::kYes) return kResultRedraw;
      ShowMakerAddress(maker::kProductPage);
      // After the product page opens, quit is posted with code 0; without a window the program
      // keeps running.
      if (window) window->PostQuit(0);
      return kResultRedraw;
    }
  }
  return 0;
}

std::string ShowMakerAddress(const std::string& address) {
  return ShowAddress(address, Text(kTextWebDirections), Text(kTextSurfInvitation));
}

int EmailSupport() {
  OpenShortcut(maker::kSupportMail, Text(kTextWebDirections));
  return 0;
}

int MessengerSupport() {
  const std::string& text = Text(kTextSupportMessage);
  if (text.empty()) return 0;
  return AppMessenger().SendMessage(maker::kMessengerSupportNumber, text);
}

void StartMessenger() {
  AppMessenger().Startup(ProgramFolder());
}

int RunCheckUpdate(const CommandLine&) {
  const UpdateCheck check = CheckForUpdateOfRun();
  switch (check.outcome) {
    // Only a failed check exits 1, with its reason on stderr; both other outcomes print to stdout
    // and exit 0.
    case UpdateCheck::Outcome::kFailed: std::cerr << "corvex: no update check: " << check.reason << "\n"; return 1;
    case UpdateCheck::Outcome::kUpToDate: std::cout << Text(kTextUpToDate) << "\n"; return 0;
    case UpdateCheck::Outcome::kNewer: std::cout << UpgradeQuestion(check.big, check.small) << "\n"; return 0;
  }
  return 1;
}

}  // namespace corvex

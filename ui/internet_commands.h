// What the program does on the internet: the hooks that let the model fetch addresses, the update check
// with its questions, the maker's pages, "Email Support", "ICQ Support" and `corvex --check-update`.
#pragma once

#include <string>

#include "app/string_table.h"
#include "model/project_file.h"
#include "net/update_check.h"
#include "platform/host_window.h"
#include "ui/command_line.h"

namespace corvex {

/// Lets the model's import and project opening download addresses through the run's internet access.
void InstallInternet();

/// Downloads `address` for the model (see FetchAddress) while the window shows the wait cursor.
FetchResult FetchShowingWait(HostWindow* window, const std::string& address, std::string* local,
                             std::string* reason = nullptr);

/// The version file to ask: CORVEX_UPDATE_URL, else the settings file's "Internet"/"UpdateAddress", else the
/// maker's server.
std::string UpdateAddressOfRun();
/// Runs the check against UpdateAddressOfRun() with the program's own version.
UpdateCheck CheckForUpdateOfRun();
/// "Upgrade to Version 2.30?" for version 2.30.
std::string UpgradeQuestion(int big, int small);

/// The upgrade area's click: the check, then "up-to-date" or the upgrade question; an accepted upgrade shows
/// the product page and ends the program. A failed check shows nothing. Returns result flags.
int RunUpdateCheck(HostWindow* window);

/// Shows `address` through a Surf page (the root page's web link); the page's path, or empty.
std::string ShowMakerAddress(const std::string& address);

/// "Email Support": the shortcut to the maker's support mail address. Result flags.
int EmailSupport();
/// "ICQ Support": the messenger's answer to the support message (non-zero when sent), 0 when there is no
/// text to send or no messenger.
int MessengerSupport();

/// The messenger's start-up registration from the program's folder.
void StartMessenger();

/// --check-update: prints "Your Corvex is up-to-date." or the upgrade question and exits 0; a failed
/// download or a version file without "big" gives a one-line reason on stderr and 1.
int RunCheckUpdate(const CommandLine& command_line);

}  // namespace corvex

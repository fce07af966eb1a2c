/*
 * Decides whether a newer version is offered. CheckForUpdate downloads the version file and hands
 * it to ReadVersionOffer, which parses the [Version] section and compares it through
 * IsNewerVersion. The local copy is then deleted whatever happened.
 */
#include "net/update_check.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ini_file.h"

namespace corvex {

namespace {
/// A key's integer as the old profile reader gave it: the leading digits (with a sign), 0 when none.
int ProfileInt(const IniFile& ini, const char* key) {
  const auto value = ini.Get("Version", key);
  if (!value) return 0;
  // strtol stops at the first non-digit, so "12abc" gives 12 and "abc" gives 0.
  return static_cast<int>(std::strtol(value->c_str(), nullptr, 10));
}
}  // namespace

bool IsNewerVersion(int big, int small, int own_big, int own_small) {
  // The major number decides first, so 3.0 beats 2.9; equal majors need a larger minor, so 2.5
  // against 2.5 is not newer.
  return big > own_big || (big == own_big && small > own_small);
}

UpdateCheck ReadVersionOffer(const std::string& path, int own_big, int own_small) {
  UpdateCheck check;
  IniFile ini;
  if (!ini.Load(path, &check.reason)) {
    check.reason = "cannot read the version file: " + check.reason;
    return check;
  }
  check.big = ProfileInt(ini, "big");
  check.small = ProfileInt(ini, "small");
  // A major of 0, whether written, missing or unparsable, counts as no version at all.
  if (check.big == 0) {
    check.reason = "the version file names no version (no \"big\" in [Version])";
    return check;
  }
  check.outcome = IsNewerVersion(check.big, check.small, own_big, own_small) ? UpdateCheck::Outcome::kNewer
                                                                             : UpdateCheck::Outcome::kUpToDate;
  return check;
}

UpdateCheck CheckForUpdate(InternetAccess& internet, const std::string& url, const std::string& local_file, int own_big,
                           int own_small) {
  UpdateCheck check;
  if (local_file.empty()) {
    check.reason = "no folder for downloads";
    return check;
  }
  if (internet.Download(url, local_file, &check.reason)) check = ReadVersionOffer(local_file, own_big, own_small);
  std::remove(local_file.c_str());
  return check;
}

}  // namespace corvex

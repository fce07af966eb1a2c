// The update check: the maker's version file fetched and compared with the program's own version.
#pragma once

#include <string>

#include "net/internet.h"

namespace corvex {

/// What the update check came to.
struct UpdateCheck {
  enum class Outcome {
    kFailed,    ///< nothing to show: the file could not be fetched or names no version; `reason` says why
    kUpToDate,  ///< the offered version is not newer than the program's
    kNewer,     ///< the offered version `big`.`small` is newer
  };
  Outcome outcome = Outcome::kFailed;
  int big = 0;
  int small = 0;
  std::string reason;
};

/// True when version `big`.`small` is newer than `own_big`.`own_small`.
bool IsNewerVersion(int big, int small, int own_big, int own_small);

/// Reads "big" and "small" of the section "Version" of a version file (0 when missing) into `check` and
/// decides against the program's version.
UpdateCheck ReadVersionOffer(const std::string& path, int own_big, int own_small);

/// Downloads the version file `url` to `local_file` and reads it; the file is removed afterwards.
UpdateCheck CheckForUpdate(InternetAccess& internet, const std::string& url, const std::string& local_file, int own_big,
                           int own_small);

}  // namespace corvex

// The project file: a clip and everything below it as records, written whole or not at all, and read
// with every count and length checked before it is trusted.
#pragma once

#include <cstdio>
#include <string>

#include "model/clip.h"

namespace corvex {

/// Saves the project to `path` through a temporary file beside it that replaces the old file only when
/// every record was written; a failed save leaves the previous file as it was and gives the system's reason
/// in `reason` (when given).
bool SaveProjectFile(Clip& root, const std::string& path, std::string* reason = nullptr);
/// What loading a project file came to.
struct LoadOutcome {
  bool opened = false;                 ///< the file could be opened
  std::string reason;                  ///< why it could not ("No such file or directory", "not a regular file")
  bool read_whole = false;             ///< every record was read and trusted, and nothing follows the project
  bool rebuilt = false;                ///< every object was rebuilt too (no unknown effect type, no missing media)
  bool recognised = false;             ///< the file begins with a project's first record
  LoadLimit limit = LoadLimit::kNone;  ///< the limit a project beyond it passed (it is then not read whole)
};

/// Why a project could not be opened as a whole, most telling first.
enum class LoadProblem { kNone, kCannotOpen, kNotAProject, kTooDeep, kTooManyClips, kTooManyEffects, kDamaged };
/// The problem of a load; kNone when the project was read whole.
LoadProblem ProblemOf(const LoadOutcome& outcome);
/// Loads `path` into the root. Only a regular file is opened, so a pipe given as a project cannot stall.
LoadOutcome LoadProjectFile(Clip& root, const std::string& path);
/// Loads the project `file` holds from its read position into the root; nothing may follow it.
LoadOutcome LoadProjectStream(Clip& root, std::FILE* file);

/// Downloads `url` to `path`; false when it failed (what arrived may stay in the file).
using Downloader = bool (*)(const std::string& url, const std::string& path, std::string* reason);
/// Gives the local file an address is downloaded to; empty when there is no place for it.
using DownloadPlacer = std::string (*)(const std::string& address);
/// How the model reaches addresses: the program sets both from the internet layer at start-up; until then
/// every address fails.
struct AddressDownloads {
  Downloader download = nullptr;
  DownloadPlacer place = nullptr;
};
AddressDownloads& ProjectDownloader();

/// What fetching an address came to.
enum class FetchResult { kDone, kNoDownloader, kFailed };
/// Downloads `address` through ProjectDownloader() into a fresh local file whose path goes to `local`. A
/// failed download's partial file is removed; `reason` (when given) then says why.
FetchResult FetchAddress(const std::string& address, std::string* local, std::string* reason = nullptr);

}  // namespace corvex

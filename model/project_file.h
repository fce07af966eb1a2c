// The project file: a clip and everything below it as records, written whole or not at all, and read
// with every count and length checked before it is trusted.
#pragma once

#include <string>

namespace corvex {

class Clip;

/// Saves the project to `path` through a temporary file beside it that replaces the old file only when
/// every record was written; a failed save leaves the previous file as it was and gives the system's reason
/// in `reason` (when given).
bool SaveProjectFile(Clip& root, const std::string& path, std::string* reason = nullptr);
/// What loading a project file came to.
struct LoadOutcome {
  bool opened = false;      ///< the file could be opened
  std::string reason;       ///< why it could not ("No such file or directory", "not a regular file")
  bool read_whole = false;  ///< every record was read and trusted, and nothing follows the project
  bool rebuilt = false;     ///< every object was rebuilt too (no unknown effect type, no missing media)
};
/// Loads `path` into the root. Only a regular file is opened, so a pipe given as a project cannot stall.
LoadOutcome LoadProjectFile(Clip& root, const std::string& path);

/// Downloads `url` to `path`; set by the network layer (until then, downloads fail).
using Downloader = bool (*)(const std::string& url, const std::string& path);
Downloader& ProjectDownloader();

}  // namespace corvex

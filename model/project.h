// The project commands of the root clip (open, save, save as, new, revert, example, open from an address),
// their questions, and the file association of ".tap" projects.
#pragma once

#include <string>

#include "app/string_table.h"

namespace corvex {

class Clip;

/// Runs project command 25, 26, 27, 99, 306, 473 or 654 on the root; returns result flags.
int RunProjectCommand(Clip& root, StringId command);

/// Before Open, Open URL, Example and New: offers to save a non-empty project. False when the user
/// cancelled (the command is abandoned).
bool AskSaveProject(Clip& root);
/// Before Save and Save As: with pending changes, asks to apply them; false abandons the command.
bool AskApply(Clip& root);
/// Before Undo: with pending changes, asks to undo them and does; false when declined.
bool AskUndo(Clip& root);

/// Saves the project to `path` through a temporary file beside it that replaces the old file only when
/// every record was written; a failed save leaves the previous file as it was.
bool SaveProjectFile(Clip& root, const std::string& path);
/// What loading a project file came to.
struct LoadOutcome {
  bool opened = false;      ///< the file could be opened
  bool read_whole = false;  ///< every record was read and trusted, and nothing follows the project
  bool rebuilt = false;     ///< every object was rebuilt too (no unknown effect type, no missing media)
};
/// Loads `path` into the root.
LoadOutcome LoadProjectFile(Clip& root, const std::string& path);

/// Downloads `url` to `path`; set by the network layer (until then, downloads fail).
using Downloader = bool (*)(const std::string& url, const std::string& path);
Downloader& ProjectDownloader();
/// The address offered when a project is opened from the web.
inline constexpr const char* kMakerAddress = "http://www.pellamy.works/";

/// Registers ".tap" files with the desktop: a MIME type and a desktop entry under the user's data folder
/// that open them with `program`. Failures are ignored. Returns true when the files are in place.
bool RegisterProjectType(const std::string& program);

}  // namespace corvex

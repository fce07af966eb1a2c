// The project commands of the root clip (open, save, save as, new, revert, example, open from an address)
// and their questions.
#pragma once

#include <string>

#include "app/string_table.h"
#include "model/project_file.h"
#include "net/maker_addresses.h"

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

/// The text that says why a project could not be opened as a whole; 0 for kNone.
StringId ProblemText(LoadProblem problem);
/// Makes the root an empty project of its formats, as "New Project" does.
void StartEmptyProject(Clip& root);
/// Loads the project at `path` into the root. When it cannot be read whole, says why in a message box; a
/// file that could not be opened or is no project leaves the project as it was, one read in part leaves an
/// empty project. False then.
bool OpenProject(Clip& root, const std::string& path);

/// The project named on the command line: the name rule of the plain entry (longer than ".tap" and ending
/// in it, in any case), then OpenProject on the root clip, which says why a project cannot be read.
bool OpenCommandLineProjectSayingWhy(Element* root, const std::string& path);

/// The address offered when a project or a clip is opened from the web: the maker's home page.
inline constexpr const char* kMakerAddress = maker::kHomePage;

}  // namespace corvex

// The project commands of the root clip (open, save, save as, new, revert, example, open from an address)
// and their questions.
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

/// The address offered when a project is opened from the web.
inline constexpr const char* kMakerAddress = "http://www.pellamy.works/";

}  // namespace corvex

// The steps of `corvex --edit`: each does what the same action does in the window, on the project's root
// arrangement and its current clip.
#pragma once

#include <string>

namespace corvex {

class Clip;

/// The steps the help lists, in one line.
inline constexpr const char kEditStepList[] =
    "time=MS, import=PATH, select=I[,J...], cmd=ID, rect=ID, var=ID, release=ID:MS, locator=N:set|goto, "
    "offset=reset|current";

/// Whether `step` names a known step with a value of the right form; `why` says what is wrong. Checked
/// before the project is loaded.
bool EditStepIsWellFormed(const std::string& step, std::string& why);

/// Runs one step on `root`. False, with the reason in `why`, when the step cannot be done there (the window
/// would not offer it, or it failed).
bool RunEditStep(Clip& root, const std::string& step, std::string& why);

}  // namespace corvex

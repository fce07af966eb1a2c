// The manual page of the program, written in roff from the same command table as the usage, so the two
// cannot drift apart.
#pragma once

#include <string>

namespace corvex {

/// The text of corvex(1) in the man macros: synopsis, every command and qualifier, exit codes, environment.
std::string ManualPage();

}  // namespace corvex

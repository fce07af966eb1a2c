// The desktop's knowledge of Corvex projects: a MIME type for ".tap" files and a desktop entry that opens
// them with the program. The same texts go into the installed tree and into the user's data folder.
#pragma once

#include <string>

namespace corvex {

/// The file that marks a program folder as an installed copy of the program, one that registers itself.
inline constexpr const char* kInstalledMarker = "installed";
/// The environment variable that overrides the decision to register: "1" registers, "0" does not.
inline constexpr const char* kRegisterVariable = "CORVEX_REGISTER";

/// The shared-mime-info package that names ".tap" files application/x-corvex-project.
std::string ProjectMimeInfo();
/// The desktop entry that opens projects with `program` (a path, or a name found on the PATH).
std::string DesktopEntry(const std::string& program);

/// Whether the program in `program_folder` registers the project type at start: an installed copy (its
/// folder holds the installed marker) does, a build does not; CORVEX_REGISTER=1 or =0 decides instead.
bool ShouldRegisterProjectType(const std::string& program_folder);

/// Registers ".tap" files with the desktop: a MIME type and a desktop entry under the user's data folder
/// that open them with `program`. Failures are ignored. Returns true when the files are in place.
bool RegisterProjectType(const std::string& program);

}  // namespace corvex

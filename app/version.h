// The program's version and window title.
#pragma once

#include <string>

namespace corvex {

inline constexpr int kVersionBig = 2;
inline constexpr int kVersionSmall = 22;
inline constexpr const char* kProductName = "Corvex";
/// The build date text of the release (two blanks between month and day).
inline constexpr const char* kBuildDate = "Apr  4 2000";

/// "Corvex V2.22 (Apr  4 2000)".
std::string BuildTitle();

/// Writes "version.ini" into `folder` when that folder holds the marker "pwlib.lib"; a failed write is
/// ignored. True when the file was written.
bool WriteVersionFile(const std::string& folder);

}  // namespace corvex

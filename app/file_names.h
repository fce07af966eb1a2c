// Small rules on file names shared by every command that asks for a file.
#pragma once

#include <string>
#include <string_view>

namespace corvex {

/// Replaces the extension of the last path component by `extension` (which brings its own '.'), or
/// appends it when that component has none. Scans back from the end up to the first '/', '\\' or ':'.
std::string ForceExtension(std::string_view path, std::string_view extension);

/// True when `path` is longer than `extension` and ends with it, compared without regard to case.
bool HasExtensionNoCase(std::string_view path, std::string_view extension);

/// What follows the last '/', '\\' or ':'.
std::string FileNamePart(std::string_view path);

}  // namespace corvex

// Surf pages and shortcuts: small local files that hand an address to the desktop's browser or mail
// program.
#pragma once

#include <string>
#include <string_view>

namespace corvex {

/// The folder Surf files are written in: "CorvexSurf/" in the user's own cache folder
/// ($XDG_CACHE_HOME, else ~/.cache) under "pellamy.works", with a trailing '/'.
std::string SurfFolder();

/// `text` with &, <, >, " and ' written as HTML entities.
std::string HtmlEscaped(std::string_view text);

/// The Surf page: `sentence` above a link to `address`, the address escaped where it is shown and where it
/// is linked to.
std::string SurfPageText(const std::string& sentence, const std::string& address);
/// The shortcut file's one entry for `address` (line breaks taken out, so it stays one entry).
std::string ShortcutText(const std::string& address);

/// Writes the Surf page "<name>.htm" (replacing an earlier one) and opens it with the desktop; the path of
/// the page, or an empty text when it could not be written or opened.
std::string ShowAddress(const std::string& address, const std::string& name, const std::string& sentence);
/// Writes the shortcut "<name>.url" for `address` (replacing an earlier one) and hands the address to the
/// desktop, which has no program for such shortcuts; the path of the shortcut, or an empty text.
std::string OpenShortcut(const std::string& address, const std::string& name);

}  // namespace corvex

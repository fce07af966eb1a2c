/*
 * Writes small local files into a per-user cache folder and hands addresses to the desktop.
 * ShowAddress and OpenShortcut both first get the folder through MadeSurfFolder, write their file
 * atomically, then call ShellOpen. ShowAddress opens the written page, while OpenShortcut opens
 * the address itself. Each returns the written path, or an empty text when any step fails.
 */
#include "net/surf.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/file_io.h"
#include "platform/system.h"

namespace corvex {

namespace {

/// The Surf folder, made owner-only when missing; empty when it cannot be made.
std::string MadeSurfFolder() {
  const std::string folder = SurfFolder();
  if (!MakeFolders(folder)) return {};
  // What the pages point at is the user's own business.
  ::chmod(folder.c_str(), 0700);
  return folder;
}

}  // namespace

std::string SurfFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base;
  // Only an absolute XDG_CACHE_HOME counts; a relative or empty one falls back to HOME.
  if (cache && cache[0] == '/') {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    // Without HOME the base is the bare "/.cache" at the root of the file system.
    base = std::string(home ? home : "") + "/.cache";
  }
  return base + "/pellamy.works/CorvexSurf/";
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string SurfPageText(const std::string& sentence, const std::string& address) {
  const std::string shown = HtmlEscaped(address);
  return "<html><head><title>Corvex Surf</title></head>\n"
         "<body bgcolor=\"#000000\" text=\"#FFFFFF\" link=\"#FFFF00\" vlink=\"#FFFF00\" alink=\"#FFFF00\">\n"
         "<font size=\"+2\"><center>" +
         HtmlEscaped(sentence) + "<br><br><a href=\"" + shown + "\">" + shown +
         "</a></center></font>\n"
         "</body></html>\n\n";
}

std::string ShortcutText(const std::string& address) {
  std::string one_line;
  for (const char c : address) {
    // For example, "a\nIconFile=x" becomes "aIconFile=x", which is still a single URL line.
    if (c != '\n' && c != '\r') one_line += c;
  }
  return "[InternetShortcut]\nURL=" + one_line + "\n\n";
}

std::string ShowAddress(const std::string& address, const std::string& name, const std::string& sentence) {
  const std::string folder = MadeSurfFolder();
  if (folder.empty()) return {};
  const std::string page = folder + name + ".htm";
  if (!WriteFileAtomically(page, SurfPageText(sentence, address)).ok) return {};
  // The page stays written even when opening it fails; only the returned path is cleared.
  return ShellOpen(page) ? page : std::string();
}

std::string OpenShortcut(const std::string& address, const std::string& name) {
  const std::string folder = MadeSurfFolder();
  if (folder.empty()) return {};
  const std::string shortcut = folder + name + ".url";
  if (!WriteFileAtomically(shortcut, ShortcutText(address)).ok) return {};
  return ShellOpen(address) ? shortcut : std::string();
}

}  // namespace corvex

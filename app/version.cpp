/*
 * Builds the window title from the version constants and writes the version file into a folder
 * that holds the marker file.
 */
#include "app/version.h"

#include <cstdio>

#include "platform/file_io.h"
#include "platform/system.h"

namespace corvex {

std::string BuildTitle() {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s V%d.%02d (%s)", kProductName, kVersionBig, kVersionSmall, kBuildDate);
  return buf;
}

bool WriteVersionFile(const std::string& folder) {
  // Without the marker in the folder nothing is written and the result is false.
  if (!FileExists(folder + "pwlib.lib")) return false;
  char text[64];
  std::snprintf(text, sizeof text, "[Version]\nbig=%d\nsmall=%d\n", kVersionBig, kVersionSmall);
  // Only the write's ok flag is returned.
  return WriteFileAtomically(folder + "version.ini", std::string_view(text)).ok;
}

}  // namespace corvex

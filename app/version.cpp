#include "app/version.h"

#include <cstdio>

namespace corvex {

std::string BuildTitle() {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s V%d.%02d (%s)", kProductName, kVersionBig, kVersionSmall, kBuildDate);
  return buf;
}

bool WriteVersionFile(const std::string& folder) {
  std::FILE* marker = std::fopen((folder + "pwlib.lib").c_str(), "r");
  if (!marker) return false;
  std::fclose(marker);
  std::FILE* out = std::fopen((folder + "version.ini").c_str(), "w");
  if (!out) return false;
  std::fprintf(out, "[Version]\nbig=%d\nsmall=%d\n", kVersionBig, kVersionSmall);
  return std::fclose(out) == 0;
}

}  // namespace corvex

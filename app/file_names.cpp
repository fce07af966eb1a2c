/*
 * Path-string helpers that treat '/', '\\' and ':' as separators when finding the last component.
 */
#include "app/file_names.h"

#include "platform/ini_file.h"

namespace corvex {

std::string ForceExtension(std::string_view path, std::string_view extension) {
  for (std::size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    if (c == '/' || c == '\\' || c == ':') break;
    // Example: "a/b.txt" with ".tap" gives "a/b.tap", while "d.x/b" stops at '/' and gives
    // "d.x/b.tap".
    if (c == '.') return std::string(path.substr(0, i - 1)) + std::string(extension);
  }
  return std::string(path) + std::string(extension);
}

bool HasExtensionNoCase(std::string_view path, std::string_view extension) {
  // The strict length test rejects a bare ".tap".
  return path.size() > extension.size() && EqualsNoCase(path.substr(path.size() - extension.size()), extension);
}

std::string FileNamePart(std::string_view path) {
  const std::size_t at = path.find_last_of("/\\:");
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

}  // namespace corvex

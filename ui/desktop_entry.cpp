/*
 * Registers Corvex projects with the desktop. It builds a shared-mime-info package and a desktop
 * entry as text, decides from an environment override or an installed marker whether to register,
 * and writes each file into the user's data folder only when its text differs.
 */
#include "ui/desktop_entry.h"

#include <cstdlib>
#include <utility>

#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "platform/system.h"

namespace corvex {

std::string ProjectMimeInfo() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"application/x-corvex-project\">\n"
         "    <comment>Corvex project</comment>\n"
         "    <glob pattern=\"*.tap\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

// The program is quoted in Exec so that a path with spaces stays one argument, and %f passes the
// opened file as one path.
std::string DesktopEntry(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Corvex\n"
         "Comment=Media compositor\n"
         "Exec=\"" +
         program +
         "\" %f\n"
         "Icon=corvex\n"
         "MimeType=application/x-corvex-project;\n"
         "Categories=AudioVideo;Video;\n"
         "Terminal=false\n";
}

// Only exactly "1" or "0" overrides the test; any other value, or none, falls through to the
// marker. The folder is joined to the marker name as it stands, so it must carry its own trailing
// separator.
bool ShouldRegisterProjectType(const std::string& program_folder) {
  const char* asked = std::getenv(kRegisterVariable);
  if (asked && std::string(asked) == "1") return true;
  if (asked && std::string(asked) == "0") return false;
  // A build folder is a passing place: a desktop entry pointing into it would outlive the next clean.
  return FileExists(program_folder + kInstalledMarker);
}

bool RegisterProjectType(const std::string& program) {
  const std::string data = DataFolder();
  const std::string mime_dir = data + "/mime/packages";
  const std::string app_dir = data + "/applications";
  if (!MakeFolders(mime_dir) || !MakeFolders(app_dir)) return false;
  bool ok = true;
  for (const auto& [path, text] : {std::pair{mime_dir + "/corvex-project.xml", ProjectMimeInfo()},
                                   std::pair{app_dir + "/corvex.desktop", DesktopEntry(program)}}) {
    // Already registered: no write at every start. Anything larger than the limit is not our text anyway.
    const ReadResult old = ReadFileBounded(path, kMaxIniFileSize);
    if (old.ok && old.bytes == text) continue;
    // The write comes before && ok, so a failed first file does not skip the second; ok ends false
    // if either write failed.
    ok = WriteFileAtomically(path, text).ok && ok;
  }
  return ok;
}

}  // namespace corvex

// Build-time tool: writes the files the installed tree carries beside the program — the manual page, the
// desktop entry, the MIME type and the marker of an installed program folder — from the same code the
// program uses, so the installed texts and the program's own cannot differ.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "ui/desktop_entry.h"
#include "ui/manual_page.h"

/// Writes the installed files into the folder OUTPUT.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_install_files OUTPUT\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  // The installed entry names the program without a folder: the package puts it on the PATH, and the
  // program's own registration at start gives the full path of wherever it was installed.
  const std::pair<std::string, std::string> files[] = {
      {"corvex.1", corvex::ManualPage()},
      {"corvex.desktop", corvex::DesktopEntry("corvex")},
      {"corvex-project.xml", corvex::ProjectMimeInfo()},
      {corvex::kInstalledMarker, "This folder holds an installed Corvex; the program registers .tap files at start.\n"},
  };
  for (const auto& [name, text] : files) {
    std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "make_install_files: cannot write %s%s\n", folder.c_str(), name.c_str());
      return 1;
    }
  }
  return 0;
}

// What every fuzz target needs once for the whole run: a GUI application for fonts (offscreen), the
// renderers' factories, and one root clip (making a root starts its worker thread, too slow per input).
#pragma once

#include <QGuiApplication>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "media/import.h"
#include "model/clip.h"
#include "model/media_parts.h"
#include "render/registry.h"

namespace corvex::fuzz {

/// Small media files of every kind the readers take, made once in a temporary folder with the ffmpeg
/// command (missing when it is not there: media clips then stay without media).
inline const std::vector<std::string>& MediaFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> made;
    char folder[] = "/tmp/corvex_fuzz_media_XXXXXX";
    if (!mkdtemp(folder)) return made;
    const std::string base = folder;
    const std::string picture = "-f lavfi -i testsrc=size=24x16:rate=5 -t 1";
    const std::string tone = "-f lavfi -i sine=sample_rate=11025 -t 1";
    const std::pair<const char*, std::string> kinds[] = {
        {"a.avi", picture + " " + tone + " -c:v rawvideo -pix_fmt bgr24 -c:a pcm_u8 -ac 1"},
        {"b.wav", tone + " -c:a pcm_s16le -ac 2"},
        {"c.mp4", picture + " -c:v libx264 -pix_fmt yuv420p"},
        {"d.png", "-f lavfi -i testsrc=size=24x16 -frames:v 1"},
    };
    for (const auto& [name, arguments] : kinds) {
      const std::string path = base + "/" + name;
      const std::string command = "ffmpeg -hide_banner -loglevel quiet -y " + arguments + " " + path;
      if (std::system(command.c_str()) == 0) made.push_back(path);
    }
    return made;
  }();
  return files;
}

/// The root clip inputs are loaded into; made with everything around it at the first call. Media clips of
/// an input open one of the small media files, chosen by their path, whatever the path names: the input
/// decides the kinds of its clips, not which files of the machine are read.
inline Clip& Root() {
  static Clip* root = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    RegisterRenderers();
    MediaFiles();
    Factories().import_media = [](Clip& clip, const std::string& path) {
      const std::vector<std::string>& files = MediaFiles();
      if (files.empty() || path.empty()) return false;
      return ImportMedia(clip, files[std::hash<std::string>{}(path) % files.size()]);
    };
    return Clip::MakeDetachedRoot().release();
  }();
  return *root;
}

}  // namespace corvex::fuzz

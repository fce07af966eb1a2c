// Writes the large projects the memory benchmark loads and composes: many plain clips, many gradients, many
// empty sub-arrangements of the largest PAL format. Given movies, it also writes for each an 800 × 600
// project whose one clip is the movie over the whole frame, for the make benchmark.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ids.h"
#include "media/generators.h"
#include "media/import.h"
#include "model/clip.h"
#include "model/project_file.h"
#include "render/registry.h"

namespace {

using corvex::Clip;

/// `count` clips made by `make`, all at 0 … 1000 on lanes of their own so every one of them shows.
template <class Make>
bool Write(const std::string& path, int count, corvex::StringId format, Make make) {
  auto root = Clip::MakeDetachedRoot();
  root->SetVideoFormat(format);
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<Clip> clip = make();
    clip->SetRange(0, 1000);
    clip->Record().track = i;
    if (!root->AddSubClip(std::move(clip))) return false;
  }
  root->Apply();
  return corvex::SaveProjectFile(*root, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_projects FOLDER [MOVIE …]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  corvex::RegisterRenderers();
  const std::string folder = argv[1];
  const bool ok = Write(folder + "/plain512.tap", corvex::kMaxSubClips, corvex::kVideo320x240,
                        [] {
                          auto c = std::make_unique<Clip>();
                          c->SetName("plain");
                          return c;
                        }) &&
                  Write(folder + "/gradients512.tap", corvex::kMaxSubClips, corvex::kVideo320x240,
                        [] {
                          auto c = std::make_unique<Clip>();
                          corvex::MakeGenerator(*c, corvex::kTypeGradient);
                          return c;
                        }) &&
                  Write(folder + "/subs470.tap", 470, corvex::kVideoDvPal, [] {
                    auto c = Clip::MakeContainer();
                    c->SetType(corvex::kTypeSubArrangement);
                    c->DeclareClipVariables(true);
                    c->SetVideoFormat(corvex::kVideoDvPal);
                    c->SetName("empty");
                    return c;
                  });
  if (!ok) return 1;
  for (int i = 2; i < argc; ++i) {
    // movie.mkv → movie.tap beside it, 800 × 600 at 30 frames per second, the make range the movie's length.
    auto root = Clip::MakeDetachedRoot();
    root->SetVideoFormat(corvex::kVideo800x600);
    root->SetFrameRate(corvex::kRate30Fps);  // the movie's own rate
    std::string reason;
    auto clip = corvex::ImportNewClip(*root, argv[i], &reason);
    if (!clip) {
      std::fprintf(stderr, "make_projects: %s: %s\n", argv[i], reason.c_str());
      return 1;
    }
    root->PlaceNewClip(std::move(clip), true);
    root->Apply();
    std::string project = argv[i];
    project = project.substr(0, project.rfind('.')) + ".tap";
    if (!corvex::SaveProjectFile(*root, project)) return 1;
  }
  return 0;
}

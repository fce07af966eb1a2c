// Writes the large projects the memory benchmark loads and composes: many plain clips, many gradients, many
// empty sub-arrangements of the largest PAL format.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ids.h"
#include "media/generators.h"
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_projects FOLDER\n");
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
  return ok ? 0 : 1;
}

// Build-time tool: writes the bundled example project from code, so no binary project lives in the tree.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "app/ids.h"
#include "media/generators.h"
#include "media/import.h"
#include "model/clip.h"
#include "model/media_parts.h"
#include "model/project_file.h"
#include "render/registry.h"
using namespace corvex;
/// Writes the example project: a gradient, a title, a sub-arrangement and, when a movie is given, the
/// movie with its sound in the lower left corner.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_sample OUTPUT.tap [MOVIE]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  RegisterRenderers();
  auto root = Clip::MakeDetachedRoot();
  auto g = std::make_unique<Clip>();
  MakeGenerator(*g, kTypeGradient);
  g->Record().track = 2;
  root->AddSubClip(std::move(g));
  // The title: a band across the upper part of the frame, cut from the middle of the text picture.
  auto t = std::make_unique<Clip>();
  MakeGenerator(*t, kTypeText);
  t->SetName("Corvex");
  VariableSet& tv = t->Variables();
  tv.SetKey(kVarFontSize, 0, 120);
  for (auto [id, v] : {std::pair{kVarBackgroundRed, 0.08},
                       {kVarBackgroundGreen, 0.10},
                       {kVarBackgroundBlue, 0.25},
                       {kVarBackgroundAlpha, 1.0},
                       {kVarSourceTop, 0.3},
                       {kVarSourceBottom, 0.7},
                       {kVarDestLeft, 0.1},
                       {kVarDestTop, 0.08},
                       {kVarDestRight, 0.9},
                       {kVarDestBottom, 0.4}}) {
    tv.SetKey(id, 0, v);
  }
  tv.SetKey(kVarForegroundBlue, 10000, 0.2);  // the title turns yellow over the ten seconds
  root->AddSubClip(std::move(t));
  auto sub = Clip::MakeContainer();
  sub->SetType(kTypeSubArrangement);
  sub->DeclareClipVariables(true);
  sub->SetName("inner");
  auto g2 = std::make_unique<Clip>();
  MakeGenerator(*g2, kTypeGradient);
  for (StringId id : {kVarLeftTopRed, kVarLeftTopGreen, kVarLeftTopBlue}) g2->Variables().SetKey(id, 0, 0.1);
  sub->AddSubClip(std::move(g2));
  sub->Variables().SetKey(kVarDestLeft, 0, 0.6);
  sub->Variables().SetKey(kVarDestTop, 0, 0.6);
  sub->Variables().SetKey(kVarDestRight, 0, 0.95);
  sub->Variables().SetKey(kVarDestBottom, 0, 0.95);
  root->AddSubClip(std::move(sub));
  root->SubClip(2)->Record().track = 0;
  // The inner arrangement fades in, and the whole picture goes from grey to full colour (a master effect).
  Clip* inner = root->SubClip(2);
  auto fade = Factories().video_effect(kEffectOpacity, inner, nullptr, nullptr);
  fade->Variables().SetKey(kVarOpacity, 0, -1.0);
  fade->Variables().SetKey(kVarOpacity, 3000, 0.0);
  inner->AppendEffect(true, std::move(fade));
  auto colour = Factories().video_effect(kEffectAdjuster, root.get(), nullptr, nullptr);
  colour->Variables().SetKey(kVarAdjustSaturation, 0, 0.0);
  colour->Variables().SetKey(kVarAdjustSaturation, 6000, 1.0);
  root->AppendEffect(true, std::move(colour));
  if (argc == 3) {
    std::string reason;
    auto movie = ImportNewClip(*root, argv[2], &reason);
    if (!movie) {
      std::fprintf(stderr, "make_sample: cannot import %s: %s\n", argv[2], reason.c_str());
      return 1;
    }
    movie->SetName("movie");
    VariableSet& mv = movie->Variables();
    for (auto [id, v] :
         {std::pair{kVarDestLeft, 0.05}, {kVarDestTop, 0.55}, {kVarDestRight, 0.5}, {kVarDestBottom, 0.95}}) {
      mv.SetKey(id, 0, v);
    }
    movie->Record().track = 1;
    root->AddSubClip(std::move(movie));
    root->SubClip(root->SubClipCount() - 1)->SetRange(1000, 6000);
  }
  root->Apply();
  return SaveProjectFile(*root, argv[1]) ? 0 : 1;
}

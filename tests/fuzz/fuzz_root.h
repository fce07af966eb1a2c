// What every fuzz target needs once for the whole run: a GUI application for fonts (offscreen), the
// renderers' factories, and one root clip (making a root starts its worker thread, too slow per input).
#pragma once

#include <QGuiApplication>
#include <cstdlib>

#include "model/clip.h"
#include "render/registry.h"

namespace corvex::fuzz {

/// The root clip inputs are loaded into; made with everything around it at the first call.
inline Clip& Root() {
  static Clip* root = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    RegisterRenderers();
    return Clip::MakeDetachedRoot().release();
  }();
  return *root;
}

}  // namespace corvex::fuzz

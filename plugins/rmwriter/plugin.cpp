// "RealMedia(tm)": RealVideo pictures and sound in a RealMedia file, made by the build engine library. The
// plug-in offers its writer only when the engine can be loaded and created.
#include "realmedia_writer.h"

CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin() {
  // The writer lives as long as the program. Without an engine it is destroyed again at once, since the
  // program unloads a plug-in that offers no writer.
  static corvex::rm::RealMediaWriter* const writer = [] {
    auto* made = new corvex::rm::RealMediaWriter;
    if (made->Available()) return made;
    delete made;
    return static_cast<corvex::rm::RealMediaWriter*>(nullptr);
  }();
  return writer;
}

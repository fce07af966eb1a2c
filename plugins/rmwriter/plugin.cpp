// "RealMedia(tm)": RealVideo pictures and sound in a RealMedia file, made by the build engine library. The
// plug-in offers its writer only when the engine can be loaded and created.
#include "realmedia_writer.h"

CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin() {
  // The writer lives as long as the plug-in is loaded: when it offers no writer the program unloads it
  // again at once, and the writer goes with it, as it does when the program ends.
  static corvex::rm::RealMediaWriter writer;
  return writer.Available() ? &writer : nullptr;
}

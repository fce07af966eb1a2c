// A plug-in whose export has no writer to give.
#include "export/corvex_export.h"

CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin() {
  return nullptr;
}

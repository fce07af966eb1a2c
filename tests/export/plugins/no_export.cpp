// A library with a writer but without the export the host looks for.
#include "export/corvex_export.h"

extern "C" __attribute__((visibility("default"))) int CorvexSomethingElse() {
  return 7;
}

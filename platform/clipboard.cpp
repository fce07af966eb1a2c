/*
 * Holds one static pointer slot, assigned through the returned reference.
 */
#include "platform/clipboard.h"

namespace corvex {

ClipboardImageSink& ClipboardImage() {
  static ClipboardImageSink sink = nullptr;
  return sink;
}

}  // namespace corvex

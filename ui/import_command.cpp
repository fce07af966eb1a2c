/*
 * Turns a media file into a new clip of an arrangement. The import builds the clip and the
 * arrangement places it while held. The placement's flags come back processed, with the changed
 * and page-changed flags added.
 */
#include "ui/import_command.h"

#include "app/result_flags.h"
#include "media/import.h"

namespace corvex {

int ImportClipInto(Clip& container, const std::string& path, std::string* reason) {
  if (!container.IsContainer()) {
    if (reason) *reason = "only an arrangement takes new clips";
    return 0;
  }
  std::unique_ptr<Clip> clip = ImportNewClip(container, path, reason);
  if (!clip) return 0;
  // The worker must not compose while the arrangement's clip list changes.
  container.Hold();
  const int flags = container.PlaceNewClip(std::move(clip), true);
  container.Release();
  if (flags == 0) {
    if (reason) *reason = "the arrangement cannot take another clip";
    return 0;
  }
  return container.ProcessResult(flags | kResultChanged | kResultPageChanged);
}

}  // namespace corvex

/*
 * Keeps pictures in a map from integer keys to owned surfaces, capped at kMaxPictures entries.
 * LoadPicture reads a file through the installable loader and hands the result to SetPicture,
 * which also keeps a half-brightness copy of the background picture. Create reports the start-up
 * steps and makes the manager. The layout helpers at the end place the start-up logo and title
 * within the client area.
 */
#include "app/surface_manager.h"

#include <algorithm>

#include "app/ids.h"
#include "platform/picture_file.h"

namespace corvex {

std::unique_ptr<SurfaceManager> SurfaceManager::Create(const StartupReporter& report) {
  // The order of the start-up lines follows the services: movie system, drawing surfaces, pictures,
  // plug-ins, network access, surfaces.
  for (StringId step : {kTextInitializingAvi, kTextInitializingDirectDraw, kTextInitializingPictures,
                        kTextInitializingExportPlugins, kTextInitializingInternet, kTextInitializingSurfaces}) {
    // The reporter is optional; without one the steps pass silently.
    if (report) report(step);
  }
  return std::make_unique<SurfaceManager>();
}

Surface* SurfaceManager::Picture(int key) const {
  // Key 0 never names a picture, so it is turned away before the lookup.
  if (key == 0) return nullptr;
  const auto it = pictures_.find(key);
  return it == pictures_.end() ? nullptr : it->second.get();
}

SurfaceManager::Loader& SurfaceManager::PictureLoader() {
  // A function-local static that callers replace by assigning through the returned reference.
  static Loader loader = ReadPictureFile;
  return loader;
}

SurfaceManager::SkinCommand& SurfaceManager::SkinPictureCommand() {
  // Starts as nullptr, so a caller must check it before calling until the media layer has
  // installed a command.
  static SkinCommand command = nullptr;
  return command;
}

bool SurfaceManager::LoadPicture(int key, const std::string& path) {
  if (key == 0) return false;
  // A loader that fails returns no surface, which SetPicture rejects, so the result is false and
  // the old picture stays.
  return SetPicture(key, PictureLoader()(path));
}

bool SurfaceManager::SetPicture(int key, std::unique_ptr<Surface> picture) {
  if (key == 0 || !picture) return false;
  // Replacing an existing key is always allowed; a new key needs room below kMaxPictures.
  if (pictures_.count(key) == 0 && pictures_.size() >= kMaxPictures) return false;
  if (key == kPictureBackground) {
    // The darkened background sits behind text panels; it follows the background whenever that changes.
    if (auto dark = DuplicateSurface(picture.get()); dark && HalveColours(dark.get())) {
      // The copy is kept only when its key already exists or the table still has room; if
      // duplicating or darkening fails, the old dark picture stays.
      if (pictures_.count(kPictureBackgroundDark) != 0 || pictures_.size() < kMaxPictures) {
        pictures_[kPictureBackgroundDark] = std::move(dark);
      }
    }
  }
  pictures_[key] = std::move(picture);
  return true;
}

namespace {
Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
}  // namespace

Rect LogoRect(const Rect& client) {
  // With client {0, 0, 800, 600} this gives {730, 0, 800, 64}.
  return Intersect(Rect{client.right - 70, client.top, client.right, client.top + 64}, client);
}

Rect TitleRect(const Rect& client) {
  const int inset = client.Width() / 6;
  const int left = client.left + inset;
  const int right = client.right - inset;
  const int top = client.top + 64;
  // With client {0, 0, 1200, 900}: inset is 200, the width is 800, and the height is 800 × 396 /
  // 1800 = 176, which gives {200, 64, 1000, 240}.
  return Intersect(Rect{left, top, right, top + (right - left) * 396 / 1800}, client);
}

}  // namespace corvex

#include "app/surface_manager.h"

#include "app/ids.h"
#include "platform/picture_file.h"

namespace corvex {

std::unique_ptr<SurfaceManager> SurfaceManager::Create(const StartupReporter& report) {
  // The order of the start-up lines follows the services: movie system, drawing surfaces, pictures,
  // plug-ins, network access, surfaces.
  for (StringId step : {kTextInitializingAvi, kTextInitializingDirectDraw, kTextInitializingPictures,
                        kTextInitializingExportPlugins, kTextInitializingInternet, kTextInitializingSurfaces}) {
    if (report) report(step);
  }
  return std::make_unique<SurfaceManager>();
}

Surface* SurfaceManager::Picture(int key) const {
  if (key == 0) return nullptr;
  const auto it = pictures_.find(key);
  return it == pictures_.end() ? nullptr : it->second.get();
}

SurfaceManager::Loader& SurfaceManager::PictureLoader() {
  static Loader loader = ReadPictureFile;
  return loader;
}

SurfaceManager::SkinCommand& SurfaceManager::SkinPictureCommand() {
  static SkinCommand command = nullptr;
  return command;
}

bool SurfaceManager::LoadPicture(int key, const std::string& path) {
  if (key == 0) return false;
  return SetPicture(key, PictureLoader()(path));
}

bool SurfaceManager::SetPicture(int key, std::unique_ptr<Surface> picture) {
  if (key == 0 || !picture) return false;
  if (pictures_.count(key) == 0 && pictures_.size() >= kMaxPictures) return false;
  if (key == kPictureBackground) {
    // The darkened background sits behind text panels; it follows the background whenever that changes.
    if (auto dark = DuplicateSurface(picture.get()); dark && HalveColours(dark.get())) {
      if (pictures_.count(kPictureBackgroundDark) != 0 || pictures_.size() < kMaxPictures) {
        pictures_[kPictureBackgroundDark] = std::move(dark);
      }
    }
  }
  pictures_[key] = std::move(picture);
  return true;
}

}  // namespace corvex

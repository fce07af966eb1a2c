#include "app/surface_manager.h"

#include "platform/picture_file.h"

namespace corvex {

std::unique_ptr<SurfaceManager> SurfaceManager::Create(const StartupReporter& report) {
  // The order of the start-up lines follows the services: movie system, drawing surfaces, pictures,
  // plug-ins, network access, surfaces.
  for (StringId step : {21, 22, 152, 202, 203, 573}) {
    if (report) report(step);
  }
  return std::make_unique<SurfaceManager>();
}

Surface* SurfaceManager::Picture(int key) const {
  if (key <= 0) return nullptr;
  const auto it = pictures_.find(key);
  return it == pictures_.end() ? nullptr : it->second.get();
}

SurfaceManager::Loader& SurfaceManager::PictureLoader() {
  static Loader loader = ReadPictureFile;
  return loader;
}

bool SurfaceManager::LoadPicture(int key, const std::string& path) {
  std::unique_ptr<Surface> picture = PictureLoader()(path);
  if (!picture) return false;
  pictures_[key] = std::move(picture);
  return true;
}

void SurfaceManager::SetPicture(int key, std::unique_ptr<Surface> picture) {
  if (picture) pictures_[key] = std::move(picture);
}

}  // namespace corvex

// The owner of the program's pictures and media services, shared by every element.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/string_table.h"
#include "platform/surface.h"

namespace corvex {

/// Receives the start-up progress lines (StringIds) while the services come up.
using StartupReporter = std::function<void(StringId)>;

/// Pictures kept under integer keys (skin pictures under their caption id) and the media services.
/// Creation reports its progress; it fails when a service the program cannot run without is missing.
class SurfaceManager {
 public:
  virtual ~SurfaceManager() = default;

  /// Brings the services up, telling each step to `report`; nullptr when that fails.
  static std::unique_ptr<SurfaceManager> Create(const StartupReporter& report);

  bool HasPicture(int key) const { return pictures_.count(key) != 0; }
  /// The picture under `key`; keys ≤ 0 find nothing.
  Surface* Picture(int key) const;
  /// Loads a picture file under `key`, replacing what was there; false when the file cannot be read.
  bool LoadPicture(int key, const std::string& path);
  /// Stores a picture under `key`, replacing what was there.
  void SetPicture(int key, std::unique_ptr<Surface> picture);
  void RemovePicture(int key) { pictures_.erase(key); }

  /// Reads a picture file; the media layer installs its loader (JPEG, BMP, metafiles …) at start.
  using Loader = std::unique_ptr<Surface> (*)(const std::string& path);
  static Loader& PictureLoader();

 private:
  std::map<int, std::unique_ptr<Surface>> pictures_;
};

/// Makes the surface manager for the program; tests swap in one that fails.
using SurfaceManagerFactory = std::function<std::unique_ptr<SurfaceManager>(const StartupReporter&)>;

}  // namespace corvex

// The owner of the program's pictures and media services, shared by every element.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/string_table.h"
#include "platform/geometry.h"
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
  /// The picture under `key` (built-in pictures have negative keys); key 0 finds nothing.
  Surface* Picture(int key) const;
  /// Loads a picture file under `key`, replacing what was there; false when the file cannot be read.
  bool LoadPicture(int key, const std::string& path);
  /// Stores a picture under `key`, replacing what was there; false for key 0, no picture or a full table.
  /// A background picture (555) also leaves a copy at half brightness under 560.
  bool SetPicture(int key, std::unique_ptr<Surface> picture);
  /// Entries the table holds at most.
  static constexpr std::size_t kMaxPictures = 1024;
  void RemovePicture(int key) { pictures_.erase(key); }

  /// Reads a picture file; the media layer installs its loader (JPEG, BMP, metafiles …) at start.
  using Loader = std::unique_ptr<Surface> (*)(const std::string& path);
  static Loader& PictureLoader();

  /// Runs a picture command of a skin control (637 copy, 89 save) on the control's picture; the media
  /// layer installs it. Returns result flags, 0 when nothing was done.
  using SkinCommand = int (*)(SurfaceManager& pictures, StringId caption, StringId command);
  static SkinCommand& SkinPictureCommand();

 private:
  std::map<int, std::unique_ptr<Surface>> pictures_;
};

/// Makes the surface manager for the program; tests swap in one that fails.
using SurfaceManagerFactory = std::function<std::unique_ptr<SurfaceManager>(const StartupReporter&)>;

/// Keys of the built-in pictures in the picture table.
inline constexpr int kBuiltInLogoKey = -2;
inline constexpr int kBuiltInTitleKey = -3;
/// Where the logo is drawn at start-up: 70 pixels wide at the client area's right edge, 64 high from its top,
/// cut to the client area.
Rect LogoRect(const Rect& client);
/// Where the title is drawn at start-up: a sixth of the client width in from the left and right edges, 64
/// pixels below the top, its height the width × 396 / 1800; cut to the client area.
Rect TitleRect(const Rect& client);

}  // namespace corvex

/*
 * Carries out the copy and save picture commands. It picks the composite frame buffer, the current
 * clip's picture or a cropped skin picture, then puts it on the clipboard or asks for a name and
 * writes it as BMP. Each runner returns 0 when the command is not its own or there is nothing to
 * read, and kResultRedraw once it has acted, even if the copy or save failed.
 */
#include "media/picture_commands.h"

#include <string>
#include <vector>

#include "app/file_names.h"
#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "app/result_flags.h"
#include "platform/clipboard.h"

namespace corvex {

namespace {

constexpr char kBmpPattern[] = "*.bmp";

/// Asks for a file name to save under; empty when the user cancelled.
std::string AskSaveName(StringId command) {
  std::string path;
  if (!AskFile(Text(command), kBmpPattern, path, true)) return {};
  return path;
}

}  // namespace

bool CopySurfaceToClipboard(Surface* surface) {
  const ClipboardImageSink sink = ClipboardImage();
  if (!surface || !sink) return false;
  // Rows as a bitmap holds them (blue, green, red), padded so each starts on a 4-byte boundary as image
  // libraries want.
  constexpr int kAlignment = 4;
  const std::vector<std::uint8_t> rows = SurfaceToBitmapRows(surface, kAlignment);
  if (rows.empty()) return false;
  const int height = surface->Height();
  // The row stride is the padded row length, rows.size() divided by the height. Example: width 3
  // at 3 bytes a pixel gives 9 bytes, padded to 12.
  return sink(rows.data(), surface->Width(), height, static_cast<int>(rows.size() / static_cast<std::size_t>(height)));
}

bool IsPictureCommand(StringId command) {
  return command == kCmdCopyComposite || command == kCmdCopySourceFrame || command == kCmdSaveComposite ||
         command == kCmdSaveSourceFrame;
}

int RunPictureCommand(Clip& arrangement, StringId command) {
  if (!IsPictureCommand(command)) return 0;
  Clip* current = arrangement.CurrentClip();
  // Requires a container with at least one sub-clip and a current clip before either picture is
  // touched.
  if (!arrangement.IsContainer() || arrangement.SubClipCount() < 1 || !current) return 0;
  const bool composite = command == kCmdCopyComposite || command == kCmdSaveComposite;
  Surface* picture = composite ? arrangement.FrameBuffer(0) : current->Picture();
  if (!picture) return 0;
  // The worker composes into these surfaces; read them only while it rests.
  arrangement.WaitForWorker();
  if (command == kCmdCopyComposite || command == kCmdCopySourceFrame) {
    CopySurfaceToClipboard(picture);
    return kResultRedraw;
  }
  const std::string path = AskSaveName(command);
  // Arrangement saves force a .bmp extension; the skin save below uses the name as given.
  if (!path.empty()) SaveSurfaceAsBmp(picture, ForceExtension(path, ".bmp"));
  return kResultRedraw;
}

bool IsSkinPictureCommand(StringId command) {
  return command == kCmdCopyImage || command == kCmdSaveImage;
}

int RunSkinPictureCommand(SurfaceManager& pictures, StringId caption, StringId command, const Rect& picture_rect) {
  if (!IsSkinPictureCommand(command)) return 0;
  Surface* picture = pictures.Picture(caption);
  if (!picture) return 0;
  // An empty rectangle means the whole picture; when the cut does not fit, CropSurface yields null
  // and the command does nothing.
  const Rect cut = picture_rect.IsEmpty() ? Rect{0, 0, picture->Width(), picture->Height()} : picture_rect;
  std::unique_ptr<Surface> crop = CropSurface(picture, cut.left, cut.top, cut.right, cut.bottom);
  if (!crop) return 0;
  if (command == kCmdCopyImage) {
    CopySurfaceToClipboard(crop.get());
    return kResultRedraw;
  }
  const std::string path = AskSaveName(command);
  if (!path.empty()) SaveSurfaceAsBmp(crop.get(), path);
  return kResultRedraw;
}

}  // namespace corvex

#include "render/registry.h"

#include "app/global_settings.h"
#include "app/ids.h"
#include "effects/registration.h"
#include "media/generators.h"
#include "media/import.h"
#include "media/picture_commands.h"
#include "media/picture_loader.h"
#include "media/playback_media.h"
#include "model/clip.h"
#include "render/audio_envelope.h"
#include "render/clip_state.h"
#include "render/compositor.h"
#include "render/preview_playback.h"

namespace corvex {

void RegisterRenderers() {
  Factories().generator = CreateGenerator;
  Factories().show_status = [](Clip& arrangement, const std::string& text) {
    RenderStateOf(arrangement).SetStatus(text);
  };
  Factories().audio_envelope = &GetAudioEnvelope;
  RegisterMediaImport();
  RegisterPlaybackMedia();
  RegisterEffects();
  RegisterPictureLoader();
  SurfaceManager::SkinPictureCommand() = [](SurfaceManager& pictures, StringId caption, StringId command) {
    return RunSkinPictureCommand(pictures, caption, command);
  };
  Jobs().preview = [](Clip& root) {
    ComposeArrangement(root, kComposePreview);
    // The status line ends a composition with "Done!" (it shows only while status messages are on).
    if (Settings().Flag(pref::kShowStatusMessages)) RenderStateOf(root).SetStatus(Text(kTextDone));
    // The page is drawn on the interface thread; a timer message there lays it out and shows the frame.
    if (HostWindow* window = root.Window()) window->PostMessage(WM_TIMER, 1, 0);
  };
  RegisterPreviewPlayback();
}

}  // namespace corvex

/*
 * Adapts the program's OutputWriter calls to one MediaEncoder. Open turns the settings the program
 * stored into EncoderSettings and opens the encoder with the writer's family and options. The
 * write calls pass pictures and sample blocks straight through, and Close finishes the file. Every
 * encoder result becomes 1 for success and 0 for failure.
 */
#include "ffmpeg_writer.h"

#include <QApplication>
#include <QCoreApplication>

#include "options_dialog.h"

namespace corvex::ffw {

FfmpegWriter::FfmpegWriter(Family family, const char* writer_name, const char* video_extension,
                           const char* audio_extension)
    : family_(family), video_extension_(video_extension), audio_extension_(audio_extension), options_(family) {
  name = writer_name;
}

int FfmpegWriter::Open(void*) {
  // Any file an earlier Open left open is finished first, because the encoder holds only one file
  // at a time.
  encoder_.Close();
  EncoderSettings settings;
  const char* text = nullptr;
  // Without a file name there is nothing to create, so the encoder is not touched.
  if (!GetFileName(text)) return 0;
  settings.path = text;
  GetVideoOn(settings.video);
  GetAudioOn(settings.audio);
  GetWidth(settings.width);
  GetHeight(settings.height);
  GetFramesPerSecond(settings.frames_per_second);
  // Each text field stays empty when the program reports none.
  if (GetTitle(text)) settings.title = text;
  if (GetAuthor(text)) settings.author = text;
  if (GetCopyright(text)) settings.copyright = text;
  if (GetComment(text)) settings.comment = text;
  return encoder_.Open(family_, options_, settings) ? 1 : 0;
}

int FfmpegWriter::Close() {
  return encoder_.Close() ? 1 : 0;
}

std::uint8_t FfmpegWriter::ShowOptions(void* owner_window) {
  // Headless makes have no window to ask in: the options stay as they are.
  if (!owner_window || !qobject_cast<QApplication*>(QCoreApplication::instance())) return 1;
  return RunOptionsDialog(name, options_) ? 1 : 0;
}

int FfmpegWriter::WriteVideoFrame(std::int32_t time_ms, const ExportFrame* frame) {
  if (!frame) return 0;
  return encoder_.WriteVideo(time_ms, frame->pixels, frame->width, frame->height, frame->row_length) ? 1 : 0;
}

int FfmpegWriter::WriteAudioBlock(std::int32_t time_ms, const void* samples, std::int32_t bytes) {
  // A negative count, or one that would split a sample frame, is refused before the encoder sees
  // it. The rest becomes a count of whole sample frames.
  if (bytes < 0 || bytes % kExportBytesPerFrame != 0) return 0;
  return encoder_.WriteAudio(time_ms, static_cast<const std::int16_t*>(samples), bytes / kExportBytesPerFrame) ? 1 : 0;
}

// Only the video flag picks the extension: any make without video gets the sound-only one.
const char* FfmpegWriter::DefaultExtension(bool video_on, bool) {
  return video_on ? video_extension_ : audio_extension_;
}

}  // namespace corvex::ffw

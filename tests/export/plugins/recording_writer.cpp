// A video writer that records every call it receives, with the settings it sees when opened, so tests can
// compare what the host did with what arrived on this side of the interface.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "export/corvex_export.h"

namespace {

std::string& Log() {
  static std::string log;
  return log;
}

/// What a test can switch: whether the writer also takes sound, whether Open creates the named file (so a
/// make counts as made), and the write call (1-based, pictures and sound counted together) that fails.
struct Behaviour {
  bool audio = false;
  bool makes_file = false;
  int fail_at = 0;
  int writes = 0;
};
Behaviour& Switches() {
  static Behaviour behaviour;
  return behaviour;
}

/// Counts a write; false when this is the one that is to fail.
bool WriteSucceeds() {
  return ++Switches().writes != Switches().fail_at;
}

void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* format, ...) {
  char buffer[1200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  Log() += buffer;
  Log() += '\n';
}

class RecordingWriter : public corvex::OutputWriter {
 public:
  RecordingWriter() { name = "Recorder"; }
  int Open(void* owner) override {
    const char* file = "-";
    bool video = false, audio = false;
    std::int32_t w = -1, h = -1;
    double fps = -1;
    GetFileName(file);
    GetVideoOn(video);
    GetAudioOn(audio);
    GetWidth(w);
    GetHeight(h);
    GetFramesPerSecond(fps);
    Line("Open %p file=%s video=%d audio=%d size=%dx%d fps=%g", owner, file, video, audio, w, h, fps);
    Switches().writes = 0;
    if (Switches().makes_file) {
      std::FILE* made = std::fopen(file, "wb");
      if (!made) return 0;
      std::fclose(made);
    }
    return 1;
  }
  int Close() override {
    Line("Close");
    return 1;
  }
  std::uint8_t ShowOptions(void* owner) override {
    Line("ShowOptions %p", owner);
    return 1;
  }
  int WriteVideoFrame(std::int32_t time_ms, const corvex::ExportFrame* frame) override {
    Line("WriteVideoFrame %d %dx%d/%d first=%u", time_ms, frame->width, frame->height, frame->row_length,
         static_cast<unsigned>(frame->pixels[0]));
    return WriteSucceeds() ? 1 : 0;
  }
  int WriteAudioBlock(std::int32_t time_ms, const void*, std::int32_t bytes) override {
    Line("WriteAudioBlock %d %d", time_ms, bytes);
    return WriteSucceeds() ? 1 : 0;
  }
  bool SupportsAudio() override {
    Line("SupportsAudio");
    return Switches().audio;
  }
  bool SupportsVideo() override {
    Line("SupportsVideo");
    return true;
  }
  const char* DefaultExtension(bool video_on, bool audio_on) override {
    Line("DefaultExtension %d %d", video_on, audio_on);
    return ".rec";
  }
};

}  // namespace

CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin() {
  static RecordingWriter writer;
  return &writer;
}

/// The calls received so far, one a line.
extern "C" __attribute__((visibility("default"))) const char* RecordingWriterLog() {
  return Log().c_str();
}
extern "C" __attribute__((visibility("default"))) void RecordingWriterClear() {
  Log().clear();
  Switches() = Behaviour{};
}
extern "C" __attribute__((visibility("default"))) void RecordingWriterSwitch(bool audio, bool makes_file, int fail_at) {
  Switches().audio = audio;
  Switches().makes_file = makes_file;
  Switches().fail_at = fail_at;
}

/*
 * Loads the engine library with dlopen, resolves its two entry points, hands it a block of access
 * paths and creates it; the writer is only usable when that creation succeeds. Open reads the
 * make's settings and runs SetUpEncoder, which finds the pins, describes the clip, sets targets
 * and the output name, names the program, sets up each pin and prepares the encode.
 * WriteVideoFrame and WriteAudioBlock only pass data while encoder_open_ is set. Close ends the
 * encode and TearDown releases every engine object. TearDown nulls each field, so it can run again
 * from Open or the destructor.
 */
#include "realmedia_writer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "options_dialog.h"

namespace corvex::rm {

namespace {

/// Releases an engine object held by the writer and clears the field.
template <typename T>
void Drop(T*& object) {
  // Nulling the field lets TearDown run any number of times without releasing an object twice.
  if (object) object->Release();
  object = nullptr;
}

/// Asks `object` for interface `id` as a `T`.
template <typename T>
T* Ask(Unknown* object, const Guid& id) {
  void* out = nullptr;
  // A null object or a failed query gives nullptr; every caller here releases a non-null result
  // when done.
  if (!object || Failed(object->QueryInterface(id, &out))) return nullptr;
  return static_cast<T*>(out);
}

// Low byte first, as the bitmap header needs: 40 becomes 28 00.
void PutLittle16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLittle32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

/// Copies `rows` rows of BGRA pixels, last row first, into packed rows of 3 bytes per pixel; written so
/// that the compiler turns it into byte shuffles.
inline __attribute__((always_inline)) void PackRows(const std::uint8_t* top_row, std::size_t pitch, int width, int rows,
                                                    std::uint8_t* out) {
  // Rows go from last to first, so the output is bottom-up. Each output row is width × 3 bytes
  // with no padding; the fourth byte of each input pixel is dropped. With width 2, B0 G0 R0 A0 B1
  // G1 R1 A1 becomes B0 G0 R0 B1 G1 R1.
  for (int row = rows - 1; row >= 0; --row) {
    // __restrict promises that input and output never overlap, which lets the inner loop be
    // vectorised.
    const std::uint8_t* __restrict in = top_row + static_cast<std::size_t>(row) * pitch;
    std::uint8_t* __restrict to = out;
    for (int x = 0; x < width; ++x) {
      to[3 * x] = in[4 * x];
      to[3 * x + 1] = in[4 * x + 1];
      to[3 * x + 2] = in[4 * x + 2];
    }
    out += static_cast<std::size_t>(width) * 3;
  }
}

__attribute__((target("avx2"))) void PackRowsAvx2(const std::uint8_t* top_row, std::size_t pitch, int width, int rows,
                                                  std::uint8_t* out) {
  PackRows(top_row, pitch, width, rows, out);
}

/// PackRows with AVX2 where the processor has it. Chosen by a test at run time rather than by the loader
/// (target clones), whose chooser runs before a sanitizer's run-time is ready.
void PackBottomUp(const std::uint8_t* top_row, std::size_t pitch, int width, int rows, std::uint8_t* out) {
  // A function-local static, so the processor test runs once, on the first frame.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    PackRowsAvx2(top_row, pitch, width, rows, out);
  } else {
    PackRows(top_row, pitch, width, rows, out);
  }
}

}  // namespace

std::string ProgramFolder() {
  char path[4096];
  // readlink adds no terminating zero, so the length it returns bounds the string; a failure falls
  // back to the current folder.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  std::string folder(path, static_cast<std::size_t>(length));
  // Keeps everything up to and including the last slash: /opt/corvex/bin/corvex becomes
  // /opt/corvex/bin/.
  folder.erase(folder.rfind('/') + 1);
  return folder;
}

std::string AccessPathBlock(const std::string& program_folder) {
  std::string block(kAccessPathBlockSize, '\0');
  // Every key gets the same value, e.g. "/opt/corvex/./".
  const std::string folder = program_folder + "./";
  std::size_t at = 0;
  for (const char* key : {"DT_Plugins", "DT_Codecs", "DT_EncSDK", "DT_Common"}) {
    // Each entry keeps its zero byte, and one more zero must follow the last; an entry that would not fit
    // is left out rather than cut.
    const int written = std::snprintf(&block[at], kAccessPathBlockSize - at - 1, "%s=%s", key, folder.c_str());
    // snprintf reports the full length even when it truncated, so this catches a cut entry. The
    // entry, its zero and the final zero must fit: at 2040 with 7 written, 2049 > 2048, so the
    // partial text is zeroed and the walk stops.
    if (written < 0 || at + static_cast<std::size_t>(written) + 2 > kAccessPathBlockSize) {
      std::memset(&block[at], 0, kAccessPathBlockSize - at);
      break;
    }
    // Steps past the entry and its zero byte, so entries lie back to back.
    at += static_cast<std::size_t>(written) + 1;
  }
  return block;
}

RealMediaWriter::RealMediaWriter(const char* engine_path) {
  // Set before loading, so even an unavailable writer has a name.
  name = "RealMedia(tm)";
  if (engine_path) {
    // RTLD_NOW resolves all of the engine's symbols at load, so a broken library fails here;
    // RTLD_LOCAL keeps its symbols from other libraries.
    engine_module_ = dlopen(engine_path, RTLD_NOW | RTLD_LOCAL);
  } else {
    // The program's own folder comes before the system's search, so that the engine delivered with the
    // program is the one used.
    const std::string beside = ProgramFolder() + kEngineLibrary;
    engine_module_ = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!engine_module_) engine_module_ = dlopen(kEngineLibrary, RTLD_NOW | RTLD_LOCAL);
  }
  // engine_ stays null, so Available() reports false.
  if (!engine_module_) return;
  auto* set_access_path = reinterpret_cast<SetAccessPathFunction*>(dlsym(engine_module_, kSetAccessPathSymbol));
  auto* create_engine = reinterpret_cast<CreateEngineFunction*>(dlsym(engine_module_, kCreateEngineSymbol));
  if (!set_access_path || !create_engine) {
    UnloadEngine();
    return;
  }
  const std::string block = AccessPathBlock(ProgramFolder());
  // The access paths must be given before the engine is created.
  set_access_path(block.data());
  if (Failed(create_engine(&engine_))) {
    // Cleared, so that Available() is false and the destructor releases nothing.
    engine_ = nullptr;
    UnloadEngine();
  }
}

RealMediaWriter::~RealMediaWriter() {
  // Pins and properties go first, then the engine, then the module whose code they all run.
  TearDown();
  Drop(engine_);
  UnloadEngine();
}

void RealMediaWriter::UnloadEngine() {
  if (engine_module_) dlclose(engine_module_);
  engine_module_ = nullptr;
}

const char* RealMediaWriter::DefaultExtension(bool video_on, bool) {
  return video_on ? ".rm" : ".ra";
}

std::uint8_t RealMediaWriter::ShowOptions(void* owner_window) {
  // A make without a window (the command line) keeps the options as they are.
  if (!owner_window || !qobject_cast<QApplication*>(QCoreApplication::instance())) return 1;
  return RunOptionsDialog(options_) ? 1 : 0;
}

int RealMediaWriter::Open(void*) {
  // A writer reused after a make that was never closed starts clean.
  TearDown();
  bool video = false;
  bool audio = false;
  // Fails when either setting cannot be read, or when neither track is on.
  if (!GetVideoOn(video) || !GetAudioOn(audio) || (!video && !audio)) return 0;
  audio_on_ = audio ? 1 : 0;
  video_on_ = video ? 1 : 0;
  if (!SetUpEncoder()) {
    // Releases whatever the partial setup acquired.
    TearDown();
    return 0;
  }
  return 1;
}

bool RealMediaWriter::SetUpEncoder() {
  width_ = 0;
  height_ = 0;
  // Cleared first, so a getter that fails leaves 0; the size is only checked when video is on.
  GetWidth(width_);
  GetHeight(height_);
  if (!engine_) return false;
  if (video_on_ && (width_ <= 0 || height_ <= 0)) return false;
  if (!FindPins()) return false;

  // The event and image-map pins are always disabled.
  engine_->SetPinEnabled(kMimeAudio, audio_on_);
  engine_->SetPinEnabled(kMimeVideo, video_on_);
  engine_->SetPinEnabled(kMimeEvent, 0);
  engine_->SetPinEnabled(kMimeImageMap, 0);
  engine_->SetRealTimeEncoding(0);
  engine_->SetVariableBitRate(0);

  if (!DescribeClip()) return false;
  if (!SetTargets()) return false;

  const char* path = nullptr;
  // The engine takes names of up to 259 characters; a longer one is refused by writing nowhere.
  if (!GetFileName(path) || std::strlen(path) > 259) path = "";
  // clip_properties_ comes from DescribeClip, so that step must come first.
  if (Failed(clip_properties_->SetOutputFilename(path))) return false;

  Unknown* found = nullptr;
  void* out = nullptr;
  if (Failed(engine_->QueryInterface(kIidClassFactory, &out)) || !out) return false;
  // Kept, because SetUpAudioPin and SetUpVideoPin create their samples through it.
  class_factory_ = static_cast<ClassFactory*>(out);
  // Naming the program in the clip is a courtesy: a refusal does not stop the make.
  if (PropertyStore* store = Ask<PropertyStore>(engine_, kIidEngineProperties)) {
    if (!Failed(class_factory_->CreateInstance(kClsidBuffer, &found)) && found) {
      if (Buffer* buffer = Ask<Buffer>(found, kIidBuffer)) {
        const std::uint8_t text[] = "Corvex";
        // sizeof includes the terminating zero, so 7 bytes are stored.
        buffer->Set(text, sizeof text);
        store->SetProperty(kPropertyGeneratedBy, buffer);
        buffer->Release();
      }
      found->Release();
    }
    store->Release();
  }

  if (audio_on_ && !SetUpAudioPin()) return false;
  if (video_on_ && !SetUpVideoPin()) return false;
  if (Failed(engine_->PrepareToEncode())) return false;
  // Set only after every step succeeded; both write methods check it.
  encoder_open_ = 1;
  return true;
}

bool RealMediaWriter::FindPins() {
  PinEnumerator* pins = nullptr;
  if (Failed(engine_->GetPinEnumerator(&pins)) || !pins) return false;
  bool complete = true;
  Unknown* next = nullptr;
  // The walk ends at an error, at the end of the list or at a null item.
  for (Result result = pins->First(&next); !Failed(result) && result != kEndOfList && next;
       result = pins->Next(&next)) {
    InputPin* pin = Ask<InputPin>(next, kIidInputPin);
    // The enumerator's object is released at once; the pin holds its own reference.
    next->Release();
    next = nullptr;
    // An item that is not an input pin makes FindPins fail.
    if (!pin) {
      complete = false;
      break;
    }
    char type[kMimeTypeSize] = {};
    pin->GetOutputMimeType(type, sizeof type);
    // Forces a terminating zero even if the engine filled the buffer.
    type[sizeof type - 1] = '\0';
    InputPin** keep = nullptr;
    if (audio_on_ && std::strcmp(type, kMimeAudio) == 0) keep = &audio_pin_;
    if (video_on_ && std::strcmp(type, kMimeVideo) == 0) keep = &video_pin_;
    if (event_pin_wanted_ && std::strcmp(type, kMimeEvent) == 0) keep = &event_pin_;
    if (image_map_pin_wanted_ && std::strcmp(type, kMimeImageMap) == 0) keep = &image_map_pin_;
    // The first pin of each wanted type is kept; duplicates and unwanted types are released. Kept
    // pins stay in their fields after a failure, and TearDown releases them.
    if (keep && !*keep) {
      *keep = pin;
    } else {
      pin->Release();
    }
  }
  pins->Release();
  if (!complete) return false;
  return (!audio_on_ || audio_pin_) && (!video_on_ || video_pin_) && (!event_pin_wanted_ || event_pin_) &&
         (!image_map_pin_wanted_ || image_map_pin_);
}

bool RealMediaWriter::DescribeClip() {
  if (Failed(engine_->GetClipProperties(&clip_properties_)) || !clip_properties_) {
    // Reset, so TearDown does not release an object that was never handed out.
    clip_properties_ = nullptr;
    return false;
  }
  const char* text = nullptr;
  if (GetTitle(text)) clip_properties_->SetTitle(text);
  if (GetAuthor(text)) clip_properties_->SetAuthor(text);
  if (GetCopyright(text)) clip_properties_->SetCopyright(text);
  if (GetComment(text)) {
    clip_properties_->SetComment(text);
  } else {
    // Used only when the make has no comment of its own.
    const std::string comment = std::string("made with ") + maker::kProduct + " by " + maker::kWebSite;
    clip_properties_->SetComment(comment.c_str());
  }
  clip_properties_->SetAllowSaving(1);
  clip_properties_->SetPerfectPlay(1);
  clip_properties_->SetLiveBroadcast(0);
  clip_properties_->SetCropToCodecSize(0);
  clip_properties_->SetWriteDescription(1);
  return true;
}

bool RealMediaWriter::SetTargets() {
  Unknown* settings = nullptr;
  if (Failed(engine_->GetTargetSettings(&settings)) || !settings) return false;
  target_settings_ = Ask<TargetSettings>(settings, kIidTargetSettings);
  settings->Release();
  if (!target_settings_) return false;
  // An engine that does not know a quality or content keeps its own; the make goes on.
  target_settings_->SetVideoQuality(options_.video_quality);
  target_settings_->SetAudioContent(options_.audio_content);
  // Clears audiences left from an earlier make before adding the chosen ones.
  target_settings_->RemoveAllAudiences();
  for (int target = 0; target < kTargetCount; ++target) {
    if (options_.targets[static_cast<std::size_t>(target)] != 0) {
      // Maps target order to the engine's numbers: kCorporateLan (3) becomes audience 5.
      target_settings_->AddAudience(kTargetAudience[static_cast<std::size_t>(target)]);
    }
  }
  return true;
}

bool RealMediaWriter::SetUpAudioPin() {
  Unknown* properties = nullptr;
  if (Failed(audio_pin_->GetPinProperties(&properties)) || !properties) return false;
  audio_pin_properties_ = Ask<AudioPinProperties>(properties, kIidAudioPinProperties);
  properties->Release();
  if (!audio_pin_properties_) return false;
  // Stereo, 16-bit, at the export rate: the format WriteAudioBlock passes through unchanged.
  audio_pin_properties_->SetNumChannels(2);
  audio_pin_properties_->SetSampleRate(static_cast<std::uint32_t>(kExportSampleRate));
  audio_pin_properties_->SetSampleSize(16);
  Unknown* sample = nullptr;
  if (Failed(class_factory_->CreateInstance(kClsidMediaSample, &sample)) || !sample) return false;
  audio_sample_ = Ask<MediaSample>(sample, kIidMediaSample);
  sample->Release();
  return audio_sample_ != nullptr;
}

bool RealMediaWriter::SetUpVideoPin() {
  Unknown* properties = nullptr;
  if (Failed(video_pin_->GetPinProperties(&properties)) || !properties) return false;
  video_pin_properties_ = Ask<VideoPinProperties>(properties, kIidVideoPinProperties);
  properties->Release();
  if (!video_pin_properties_) return false;
  double rate = 0;
  GetFramesPerSecond(rate);
  video_pin_properties_->SetFrameWidth(static_cast<std::uint32_t>(width_));
  video_pin_properties_->SetFrameHeight(static_cast<std::uint32_t>(height_));
  // These two settings match PackBottomUp: bottom-up rows of 3-byte pixels.
  video_pin_properties_->SetRowsTopDown(0);
  video_pin_properties_->SetFourBytePixels(0);
  video_pin_properties_->SetFrameRate(static_cast<float>(rate));
  Unknown* sample = nullptr;
  if (Failed(class_factory_->CreateInstance(kClsidMediaSample, &sample)) || !sample) return false;
  video_sample_ = Ask<MediaSample>(sample, kIidMediaSample);
  sample->Release();
  if (!video_sample_) return false;
  // Always more than the 40-byte header plus width × height × 3 pixel bytes that WriteVideoFrame
  // writes. nothrow turns an allocation failure into null, and Open then fails.
  const std::size_t size = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 8 + 80;
  video_buffer_ = new (std::nothrow) std::uint8_t[size];
  return video_buffer_ != nullptr;
}

int RealMediaWriter::WriteVideoFrame(std::int32_t time_ms, const ExportFrame* frame) {
  if (!video_on_ || !encoder_open_ || !video_buffer_ || !video_sample_ || !video_pin_) return 0;
  // The picture must be the size the pin was set up for; anything else would overrun the buffer.
  if (!frame || !frame->pixels || frame->width != width_ || frame->height != height_ ||
      frame->row_length < frame->width || time_ms < 0) {
    return 0;
  }
  std::uint8_t* header = video_buffer_;
  std::memset(header, 0, kBitmapHeaderSize);
  // Rows rounded up to 4 bytes: width 5 gives 15 + 3 = 18, masked to 16.
  const std::uint32_t padded_row = (static_cast<std::uint32_t>(width_) * 3 + 3) & ~3u;
  PutLittle32(header + 0, kBitmapHeaderSize);
  PutLittle32(header + 4, static_cast<std::uint32_t>(width_));
  PutLittle32(header + 8, static_cast<std::uint32_t>(height_));
  // Header fields: one plane, 24 bits per pixel. The compression field at byte 16 stays 0 from the
  // memset.
  PutLittle16(header + 12, 1);
  PutLittle16(header + 14, 24);
  PutLittle32(header + 20, padded_row * static_cast<std::uint32_t>(height_));
  std::uint8_t* pixels = video_buffer_ + kBitmapHeaderSize;
  // row_length counts pixels, so the pitch in bytes is four times it.
  PackBottomUp(frame->pixels, static_cast<std::size_t>(frame->row_length) * 4, width_, height_, pixels);
  const std::uint32_t size = static_cast<std::uint32_t>(width_) * static_cast<std::uint32_t>(height_) * 3;
  // The sample gets the unpadded pixels only, not the header, timed in ms.
  if (Failed(video_sample_->SetBuffer(pixels, size, static_cast<std::uint32_t>(time_ms), 0))) return 0;
  return Failed(video_pin_->Encode(video_sample_)) ? 0 : 1;
}

int RealMediaWriter::WriteAudioBlock(std::int32_t time_ms, const void* samples, std::int32_t bytes) {
  if (!audio_on_ || !encoder_open_ || !audio_sample_ || !audio_pin_) return 0;
  // An empty block of 0 bytes is still handed to the engine.
  if (!samples || bytes < 0 || time_ms < 0) return 0;
  if (Failed(audio_sample_->SetBuffer(static_cast<const std::uint8_t*>(samples), static_cast<std::uint32_t>(bytes),
                                      static_cast<std::uint32_t>(time_ms), 0))) {
    return 0;
  }
  return Failed(audio_pin_->Encode(audio_sample_)) ? 0 : 1;
}

int RealMediaWriter::Close() {
  const bool was_open = encoder_open_ != 0;
  // DoneEncoding runs only on an open encoder, and its result decides success.
  const bool done = was_open && !Failed(engine_->DoneEncoding());
  // Cleared before TearDown, so DoneEncoding is not called a second time.
  encoder_open_ = 0;
  TearDown();
  // The result tells the program whether the file was finished; one that was never open has nothing to
  // finish.
  return !was_open || done ? 1 : 0;
}

void RealMediaWriter::TearDown() {
  // Ends an encode left open, as when Open reuses the writer or the writer is destroyed.
  if (encoder_open_ && engine_) engine_->DoneEncoding();
  encoder_open_ = 0;
  Drop(video_pin_properties_);
  Drop(audio_pin_properties_);
  Drop(class_factory_);
  Drop(target_settings_);
  Drop(clip_properties_);
  Drop(audio_pin_);
  Drop(video_pin_);
  Drop(event_pin_);
  Drop(image_map_pin_);
  Drop(video_sample_);
  Drop(audio_sample_);
  // delete[] on null does nothing, so this holds when no video was set up.
  delete[] video_buffer_;
  video_buffer_ = nullptr;
}

}  // namespace corvex::rm

// A stand-in for the build engine library that records every call the RealMedia writer makes, with its
// values, and can be told to refuse calls or to leave out pins. The tests read the record through the
// extra exports at the end. One object class plays every part; its kind decides which interfaces it has.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "build_engine.h"

namespace corvex::rm {
namespace {

// Function-local statics are built on first use, so the record exists whatever order the exports
// below are called in, and it is shared by every Recorder in the loaded library.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
// Holds the text handed out by RecordingEngineLog; the returned pointer stays valid only until the
// next call to that export.
std::string& Joined() {
  static std::string joined;
  return joined;
}
/// Calls to refuse, by their logged name.
std::set<std::string>& Refused() {
  static std::set<std::string> refused;
  return refused;
}
/// Pin types the engine leaves out of its list.
std::set<std::string>& MissingPins() {
  static std::set<std::string> missing;
  return missing;
}
// Switches set by RecordingEngineReset; they hold for every engine made until the next reset.
bool g_fail_create = false;
bool g_pin_without_interface = false;
// Counts Recorders built and not yet deleted. RecordingEngineReset does not clear it, so a leak
// check can span several writers.
int g_live = 0;
// Only the most recent SetBuffer is kept; each sample overwrites the previous one.
std::vector<std::uint8_t> g_last_sample;
std::string g_access_path;

// Logs the call before deciding whether to refuse it, so a refused call still shows in the record.
// Matching is on the bare name, not the values, so refusing "SetPinEnabled" refuses it for every
// pin.
Result Note(const std::string& name, const std::string& values = "") {
  Log().push_back(values.empty() ? name : name + "(" + values + ")");
  return Refused().count(name) ? kFail : kOk;
}

/// Hands `made` out through `out` when the call is not refused; a refused call hands out nothing.
template <typename T, typename U>
Result Hand(T** out, U* made, Result result) {
  // On a refused call the new object is released once, which drops its single starting reference
  // and deletes it, keeping the live count honest.
  if (Failed(result)) {
    made->Release();
    *out = nullptr;
  } else {
    *out = made;
  }
  return result;
}

// Quotes a string for the log and writes null as a bare word, so a null and an empty string log
// differently.
std::string Text(const char* text) {
  return text ? std::string("\"") + text + "\"" : "null";
}

// Gives interface ids readable names for the QueryInterface log lines; ids not listed all log as
// "other".
const char* NameOf(const Guid& id) {
  if (id == kIidInputPin) return "InputPin";
  if (id == kIidTargetSettings) return "TargetSettings";
  if (id == kIidClassFactory) return "ClassFactory";
  if (id == kIidEngineProperties) return "EngineProperties";
  if (id == kIidAudioPinProperties) return "AudioPinProperties";
  if (id == kIidVideoPinProperties) return "VideoPinProperties";
  if (id == kIidMediaSample) return "MediaSample";
  if (id == kIidBuffer) return "Buffer";
  if (id == kIidUnknown) return "Unknown";
  return "other";
}

// Decides which interfaces a Recorder answers to in QueryInterface. Every object can still be
// asked for the plain unknown interface.
enum class Kind {
  kEngine,
  kPin,
  kEnumerator,
  kClip,
  kTargets,
  kTargetsHolder,
  kBuffer,
  kSample,
  kAudioProperties,
  kVideoProperties,
  kPinProperties
};

// One class implements every interface so each interface can log into the same record; only
// `kind_` limits what a caller may obtain through QueryInterface.
class Recorder final : public BuildEngine,
                       public ClassFactory,
                       public PropertyStore,
                       public PinEnumerator,
                       public InputPin,
                       public ClipProperties,
                       public TargetSettings,
                       public AudioPinProperties,
                       public VideoPinProperties,
                       public MediaSample,
                       public Buffer {
 public:
  // Starts with one reference, owned by whoever receives the object.
  explicit Recorder(Kind kind, std::string mime = "") : kind_(kind), mime_(std::move(mime)) { ++g_live; }

  // Every query is logged, including failed ones. A success adds a reference, so the caller must
  // release what it gets.
  Result QueryInterface(const Guid& id, void** out) override {
    Note("QueryInterface", NameOf(id));
    *out = nullptr;
    void* as = nullptr;
    if (id == kIidUnknown) as = static_cast<BuildEngine*>(this);
    if (kind_ == Kind::kEngine && id == kIidClassFactory) as = static_cast<ClassFactory*>(this);
    if (kind_ == Kind::kEngine && id == kIidEngineProperties) as = static_cast<PropertyStore*>(this);
    // With g_pin_without_interface set, pins still come from the list but refuse the input-pin
    // interface, which tests a writer that gets a pin it cannot use.
    if (kind_ == Kind::kPin && id == kIidInputPin && !g_pin_without_interface) as = static_cast<InputPin*>(this);
    if (kind_ == Kind::kTargetsHolder && id == kIidTargetSettings) as = static_cast<TargetSettings*>(this);
    if (kind_ == Kind::kAudioProperties && id == kIidAudioPinProperties) as = static_cast<AudioPinProperties*>(this);
    if (kind_ == Kind::kVideoProperties && id == kIidVideoPinProperties) as = static_cast<VideoPinProperties*>(this);
    if (kind_ == Kind::kSample && id == kIidMediaSample) as = static_cast<MediaSample*>(this);
    if (kind_ == Kind::kBuffer && id == kIidBuffer) as = static_cast<Buffer*>(this);
    if (!as) return kNoInterface;
    ++references_;
    *out = as;
    return kOk;
  }
  std::uint32_t AddRef() override { return ++references_; }
  // Deletes the object when its last reference goes; the destructor is private, so Release is the
  // only way to destroy one.
  std::uint32_t Release() override {
    const std::uint32_t left = --references_;
    if (left == 0) {
      --g_live;
      delete this;
    }
    return left;
  }

  // The engine.
  Result GetPinEnumerator(PinEnumerator** out) override {
    return Hand(out, static_cast<PinEnumerator*>(new Recorder(Kind::kEnumerator)), Note("GetPinEnumerator"));
  }
  Result SetPinEnabled(const char* mime, std::int32_t on) override {
    return Note("SetPinEnabled", Text(mime) + "," + std::to_string(on));
  }
  Result SetRealTimeEncoding(std::int32_t on) override { return Note("SetRealTimeEncoding", std::to_string(on)); }
  Result SetVariableBitRate(std::int32_t on) override { return Note("SetVariableBitRate", std::to_string(on)); }
  Result GetClipProperties(ClipProperties** out) override {
    return Hand(out, static_cast<ClipProperties*>(new Recorder(Kind::kClip)), Note("GetClipProperties"));
  }
  Result GetTargetSettings(Unknown** out) override {
    // The targets come back inside a holder that the caller must query for TargetSettings, which
    // adds that QueryInterface step to the log.
    return Hand(out, static_cast<BuildEngine*>(new Recorder(Kind::kTargetsHolder)), Note("GetTargetSettings"));
  }
  Result PrepareToEncode() override { return Note("PrepareToEncode"); }
  Result DoneEncoding() override { return Note("DoneEncoding"); }
  Result CreateInstance(const Guid& class_id, Unknown** out) override {
    // Any class id that is not the buffer yields a sample object, but the log says "other" for ids
    // that are neither.
    const bool buffer = class_id == kClsidBuffer;
    return Hand(out, static_cast<BuildEngine*>(new Recorder(buffer ? Kind::kBuffer : Kind::kSample)),
                Note("CreateInstance", buffer                          ? "Buffer"
                                       : class_id == kClsidMediaSample ? "MediaSample"
                                                                       : "other"));
  }
  // Unwraps the value as a buffer to log its bytes. The query adds a reference, which is released
  // after reading. A trailing zero is shown as \0 so that, for example, a 7-byte "Corvex" plus
  // zero logs as Corvex\0; a value that is not a buffer logs as "?".
  Result SetProperty(const char* name, Unknown* value) override {
    void* found = nullptr;
    std::string text = "?";
    if (value && value->QueryInterface(kIidBuffer, &found) == kOk) {
      auto* buffer = static_cast<Buffer*>(found);
      text = std::string(reinterpret_cast<const char*>(buffer->Data()), buffer->Size());
      if (!text.empty() && text.back() == '\0') text = text.substr(0, text.size() - 1) + "\\0";
      buffer->Release();
    }
    return Note("SetProperty", Text(name) + ",\"" + text + "\"");
  }
  Result GetProperty(const char*, Unknown**) override { return kFail; }

  // The pin list: every pin type except those left out.
  Result First(Unknown** pin) override {
    // First restarts the walk from the first pin type; Next carries on from where the previous
    // call stopped.
    next_ = 0;
    Note("First");
    return Walk(pin);
  }
  Result Next(Unknown** pin) override {
    Note("Next");
    return Walk(pin);
  }

  // A pin.
  Result GetOutputMimeType(char* buffer, std::uint32_t size) override {
    // Copies the type into the caller's buffer, cut to `size`, and logs the size the caller
    // offered.
    std::snprintf(buffer, size, "%s", mime_.c_str());
    return Note("GetOutputMimeType", std::to_string(size) + "->" + mime_);
  }
  Result GetPinProperties(Unknown** out) override {
    // Any pin type other than audio gets video pin properties.
    const bool audio = mime_ == kMimeAudio;
    return Hand(out, static_cast<BuildEngine*>(new Recorder(audio ? Kind::kAudioProperties : Kind::kVideoProperties)),
                Note("GetPinProperties", mime_));
  }
  Result Encode(MediaSample* sample) override {
    // Expects the sample to be a Recorder made by CreateInstance, since it reads that object's
    // stored size and time.
    const auto* ours = static_cast<Recorder*>(sample);
    return Note("Encode", mime_ + "," + std::to_string(ours->size_) + "," + std::to_string(ours->time_));
  }

  // The clip's properties.
  Result SetTitle(const char* text) override { return Note("SetTitle", Text(text)); }
  Result SetAuthor(const char* text) override { return Note("SetAuthor", Text(text)); }
  Result SetCopyright(const char* text) override { return Note("SetCopyright", Text(text)); }
  Result SetComment(const char* text) override { return Note("SetComment", Text(text)); }
  Result SetOutputFilename(const char* path) override { return Note("SetOutputFilename", Text(path)); }
  Result SetAllowSaving(std::int32_t on) override { return Note("SetAllowSaving", std::to_string(on)); }
  Result SetPerfectPlay(std::int32_t on) override { return Note("SetPerfectPlay", std::to_string(on)); }
  Result SetLiveBroadcast(std::int32_t on) override { return Note("SetLiveBroadcast", std::to_string(on)); }
  Result SetCropToCodecSize(std::int32_t on) override { return Note("SetCropToCodecSize", std::to_string(on)); }
  Result SetWriteDescription(std::int32_t on) override { return Note("SetWriteDescription", std::to_string(on)); }

  // The targets.
  Result SetVideoQuality(std::int32_t value) override { return Note("SetVideoQuality", std::to_string(value)); }
  Result SetAudioContent(std::int32_t value) override { return Note("SetAudioContent", std::to_string(value)); }
  Result RemoveAllAudiences() override { return Note("RemoveAllAudiences"); }
  Result AddAudience(std::int32_t value) override { return Note("AddAudience", std::to_string(value)); }

  // The pins' formats.
  Result SetNumChannels(std::uint32_t value) override { return Note("SetNumChannels", std::to_string(value)); }
  Result SetSampleRate(std::uint32_t value) override { return Note("SetSampleRate", std::to_string(value)); }
  Result SetSampleSize(std::uint32_t value) override { return Note("SetSampleSize", std::to_string(value)); }
  Result SetFrameWidth(std::uint32_t value) override { return Note("SetFrameWidth", std::to_string(value)); }
  Result SetFrameHeight(std::uint32_t value) override { return Note("SetFrameHeight", std::to_string(value)); }
  Result SetRowsTopDown(std::int32_t value) override { return Note("SetRowsTopDown", std::to_string(value)); }
  Result SetFourBytePixels(std::int32_t value) override { return Note("SetFourBytePixels", std::to_string(value)); }
  // %g drops trailing zeros, so a rate of 15.0 logs as SetFrameRate(15).
  Result SetFrameRate(float value) override {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return Note("SetFrameRate", text);
  }

  // A sample: the data is copied here, as an engine would encode it during the call.
  Result SetBuffer(const std::uint8_t* data, std::uint32_t size, std::uint32_t time_ms, std::uint16_t) override {
    // Encode later logs these two values; the bytes go to g_last_sample so a test can compare them
    // with the source picture.
    size_ = size;
    time_ = time_ms;
    g_last_sample.assign(data, data + size);
    return Note("SetBuffer", std::to_string(size) + "," + std::to_string(time_ms));
  }

  // A buffer.
  Result Set(const std::uint8_t* data, std::uint32_t size) override {
    bytes_.assign(data, data + size);
    return Note("Set", std::to_string(size));
  }
  const std::uint8_t* Data() override { return bytes_.data(); }
  std::uint32_t Size() override { return static_cast<std::uint32_t>(bytes_.size()); }

 private:
  ~Recorder() = default;

  // Steps through four pin types in a fixed order, skipping those in MissingPins. For example,
  // with video missing, First returns audio and Next returns the event pin. Past the last type it
  // returns kEndOfList and a null pin.
  Result Walk(Unknown** pin) {
    static const char* const kAll[] = {kMimeAudio, kMimeVideo, kMimeEvent, kMimeImageMap};
    *pin = nullptr;
    while (next_ < 4 && MissingPins().count(kAll[next_])) ++next_;
    if (next_ >= 4) return kEndOfList;
    *pin = static_cast<BuildEngine*>(new Recorder(Kind::kPin, kAll[next_++]));
    return kOk;
  }

  Kind kind_;
  std::string mime_;
  std::uint32_t references_ = 1;
  std::size_t next_ = 0;
  std::uint32_t size_ = 0;
  std::uint32_t time_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace
}  // namespace corvex::rm

using corvex::rm::Result;

// Copies exactly 2,048 bytes whatever zeros they contain, so `block` must hold at least that many.
CORVEX_ENGINE_EXPORT Result SetDLLAccessPath(const char* block) {
  corvex::rm::g_access_path.assign(block, 2048);
  return corvex::rm::Note("SetDLLAccessPath");
}

// Logs first so a failed creation still appears in the record. The new engine starts with one
// reference, which belongs to the caller.
CORVEX_ENGINE_EXPORT Result RMACreateRMBuildEngine(corvex::rm::BuildEngine** out) {
  corvex::rm::Note("RMACreateRMBuildEngine");
  if (corvex::rm::g_fail_create) return corvex::rm::kFail;
  *out = new corvex::rm::Recorder(corvex::rm::Kind::kEngine);
  return corvex::rm::kOk;
}

/// Clears the record and sets how the next engine behaves: `refuse` is a list of call names separated by
/// blanks, `missing` a list of pin types left out.
CORVEX_ENGINE_EXPORT void RecordingEngineReset(const char* refuse, const char* missing, int fail_create,
                                               int pin_without_interface) {
  using namespace corvex::rm;
  Log().clear();
  Refused().clear();
  MissingPins().clear();
  // Splits on single blanks and ignores repeated blanks, so "A  B" gives two names; a null list
  // counts as empty.
  const auto split = [](const char* text, std::set<std::string>& into) {
    std::string word;
    for (const char* c = text ? text : "";; ++c) {
      if (*c == ' ' || *c == '\0') {
        if (!word.empty()) into.insert(word);
        word.clear();
        if (*c == '\0') break;
      } else {
        word += *c;
      }
    }
  };
  split(refuse, Refused());
  split(missing, MissingPins());
  g_fail_create = fail_create != 0;
  g_pin_without_interface = pin_without_interface != 0;
}

/// The calls so far, one per line.
CORVEX_ENGINE_EXPORT const char* RecordingEngineLog() {
  using namespace corvex::rm;
  // Rebuilt on every call, so lines logged after an earlier call also appear.
  Joined().clear();
  for (const std::string& line : Log()) Joined() += line + "\n";
  return Joined().c_str();
}

/// Objects made and not yet released for good.
CORVEX_ENGINE_EXPORT int RecordingEngineLiveObjects() {
  return corvex::rm::g_live;
}

/// The bytes of the last sample handed over, and the access-path block (2,048 bytes).
CORVEX_ENGINE_EXPORT const std::uint8_t* RecordingEngineLastSample(std::size_t* size) {
  *size = corvex::rm::g_last_sample.size();
  // Points into the stored copy, which the next SetBuffer replaces.
  return corvex::rm::g_last_sample.data();
}
CORVEX_ENGINE_EXPORT const char* RecordingEngineAccessPath() {
  // The block contains zeros, so callers must read a fixed length rather than stop at the first
  // zero.
  return corvex::rm::g_access_path.data();
}

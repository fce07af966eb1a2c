// The build engine library: the objects behind the engine's interfaces, over the RealMedia encoder. One
// engine serves one encoding run at a time; its objects are used from one thread at a time, the thread
// that makes the clip.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "build_engine.h"
#include "encode_queue.h"
#include "rm_encoder.h"

namespace corvex::rm {

namespace {

/// Our own samples answer this id with themselves, so that a pin can read what the writer put in them.
constexpr Guid kIidSampleData = {0x3C1F6A52, 0x8E0B, 0x4D7A, {0x9C, 0x41, 0x6B, 0x22, 0x0E, 0x5D, 0x73, 0x18}};

/// Reference counting for every engine object; `Interfaces` are the interfaces it implements.
template <typename... Interfaces>
class Object : public Interfaces... {
 public:
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override {
    // The decrement and the read are one atomic step, so the count that decides the deletion is
    // this call's own.
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~Object() = default;

  /// Hands out `as` for `id` when `id` is `wanted` (or the root id).
  template <typename T>
  Result Answer(const Guid& id, const Guid& wanted, T* as, void** out) {
    if (!out) return kInvalidArgument;
    // Every interface of an object also answers kIidUnknown with the same pointer `as`. The caller
    // gets a new reference that it must Release.
    if (id == wanted || id == kIidUnknown) {
      *out = as;
      AddRef();
      return kOk;
    }
    *out = nullptr;
    return kNoInterface;
  }

 private:
  // Starts at 1 because the creator's `new` counts as the first reference, so objects handed out
  // as `*out = new ...` need no AddRef.
  std::atomic<std::uint32_t> references_{1};
};

/// Stores a switch the writer sets; every switch takes any value, non-zero meaning on.
Result StoreSwitch(std::int32_t on, bool& field) {
  field = on != 0;
  return kOk;
}

/// The kinds of pins, in the order the enumerator lists them.
enum class PinKind { kAudio, kVideo, kEvent, kImageMap };
constexpr const char* MimeOf(PinKind kind) {
  switch (kind) {
    case PinKind::kAudio: return kMimeAudio;
    case PinKind::kVideo: return kMimeVideo;
    case PinKind::kEvent: return kMimeEvent;
    case PinKind::kImageMap: return kMimeImageMap;
  }
  // Only a value outside the four kinds reaches here.
  return "";
}

/// What the engine's objects set up together and the encoder that one run uses.
struct EngineState {
  // Keyed by MIME type. The engine's constructor adds one entry per pin kind, and SetPinEnabled
  // accepts only those keys.
  std::map<std::string, bool> pin_enabled;
  EncoderSetup setup;
  // One flag per audience number; PrepareToEncode uses the highest one that is set.
  std::vector<bool> audiences = std::vector<bool>(kAudienceCount, false);
  std::map<std::string, std::vector<std::uint8_t>> properties;
  RmEncoder encoder;
  EncodeQueue queue;
  // True from a successful PrepareToEncode until DoneEncoding; pins refuse samples outside that
  // span.
  bool encoding = false;
  // Returned by CorvexEngineLastError. The failing paths of PrepareToEncode and DoneEncoding set
  // it, and so does a failed Push made by a pin.
  std::string last_error;
};

class BufferObject final : public Object<Buffer> {
 public:
  Result QueryInterface(const Guid& id, void** out) override { return Answer(id, kIidBuffer, this, out); }
  Result Set(const std::uint8_t* data, std::uint32_t size) override {
    // A null pointer is accepted only with zero bytes, which empties the buffer.
    if (!data && size > 0) return kInvalidArgument;
    bytes_.assign(data, data + size);
    return kOk;
  }
  const std::uint8_t* Data() override { return bytes_.data(); }
  std::uint32_t Size() override { return static_cast<std::uint32_t>(bytes_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class SampleObject final : public Object<MediaSample> {
 public:
  Result QueryInterface(const Guid& id, void** out) override {
    // Checked before Answer so that a pin can reach the SampleObject itself. PinObject::Encode
    // refuses any sample that does not answer this id.
    if (id == kIidSampleData && out) {
      *out = this;
      AddRef();
      return kOk;
    }
    return Answer(id, kIidMediaSample, this, out);
  }
  Result SetBuffer(const std::uint8_t* data, std::uint32_t size, std::uint32_t time_ms, std::uint16_t flags) override {
    if (!data && size > 0) return kInvalidArgument;
    // Only the pointer is kept, not the bytes, so the caller's data must stay valid until a pin's
    // Encode has pushed it (pictures are converted there and sound is copied).
    data_ = data;
    size_ = size;
    time_ms_ = time_ms;
    flags_ = flags;
    return kOk;
  }
  const std::uint8_t* data() const { return data_; }
  std::uint32_t size() const { return size_; }
  std::uint32_t time_ms() const { return time_ms_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t time_ms_ = 0;
  std::uint16_t flags_ = 0;
};

class AudioPropertiesObject final : public Object<AudioPinProperties> {
 public:
  explicit AudioPropertiesObject(std::shared_ptr<EngineState> state) : state_(std::move(state)) {}
  Result QueryInterface(const Guid& id, void** out) override { return Answer(id, kIidAudioPinProperties, this, out); }
  Result SetNumChannels(std::uint32_t channels) override {
    // Only mono or stereo. The value goes straight into the shared setup, which PrepareToEncode
    // copies for the run.
    if (channels < 1 || channels > 2) return kInvalidArgument;
    state_->setup.channels = static_cast<int>(channels);
    return kOk;
  }
  Result SetSampleRate(std::uint32_t rate) override {
    if (rate < 8000 || rate > 192000) return kInvalidArgument;
    state_->setup.sample_rate = static_cast<int>(rate);
    return kOk;
  }
  Result SetSampleSize(std::uint32_t bits) override {
    // Only 16-bit sound is taken, which is also what the encoder's Open demands.
    if (bits != 16) return kInvalidArgument;
    state_->setup.bits_per_sample = 16;
    return kOk;
  }

 private:
  std::shared_ptr<EngineState> state_;
};

class VideoPropertiesObject final : public Object<VideoPinProperties> {
 public:
  explicit VideoPropertiesObject(std::shared_ptr<EngineState> state) : state_(std::move(state)) {}
  Result QueryInterface(const Guid& id, void** out) override { return Answer(id, kIidVideoPinProperties, this, out); }
  // RealVideo 2.0 takes pictures of up to 2,048 pixels a side.
  Result SetFrameWidth(std::uint32_t pixels) override { return SetSide(pixels, state_->setup.width); }
  Result SetFrameHeight(std::uint32_t rows) override { return SetSide(rows, state_->setup.height); }
  Result SetRowsTopDown(std::int32_t on) override { return StoreSwitch(on, state_->setup.rows_top_down); }
  Result SetFourBytePixels(std::int32_t on) override { return StoreSwitch(on, state_->setup.four_byte_pixels); }
  Result SetFrameRate(float rate) override {
    // NaN and infinities fail isfinite. For example, 29.97 is kept, while 0 and 1001 are refused.
    if (!std::isfinite(rate) || rate <= 0 || rate > 1000) return kInvalidArgument;
    state_->setup.frames_per_second = rate;
    return kOk;
  }

 private:
  // Shared by width and height: a value from 1 to 2048 is stored, and anything else leaves the
  // setup unchanged.
  static Result SetSide(std::uint32_t value, int& side) {
    if (value < 1 || value > 2048) return kInvalidArgument;
    side = static_cast<int>(value);
    return kOk;
  }
  std::shared_ptr<EngineState> state_;
};

/// The format object of pins whose input this engine does not take.
class NoPropertiesObject final : public Object<Unknown> {
 public:
  // Answers only the root id.
  Result QueryInterface(const Guid& id, void** out) override { return Answer(id, kIidUnknown, this, out); }
};

class PinObject final : public Object<InputPin> {
 public:
  PinObject(PinKind kind, std::shared_ptr<EngineState> state) : kind_(kind), state_(std::move(state)) {}
  Result QueryInterface(const Guid& id, void** out) override { return Answer(id, kIidInputPin, this, out); }
  Result GetOutputMimeType(char* buffer, std::uint32_t size) override {
    const char* mime = MimeOf(kind_);
    const std::size_t length = std::strlen(mime);
    // `size` must also hold the terminator: a MIME string of 10 characters needs a buffer of at
    // least 11 bytes.
    if (!buffer || size <= length) return kInvalidArgument;
    std::memcpy(buffer, mime, length + 1);
    return kOk;
  }
  Result GetPinProperties(Unknown** out) override {
    if (!out) return kInvalidArgument;
    // Each call makes a new format object that shares the engine state, so settings made through
    // any of them land in the same setup. The caller owns its one reference.
    switch (kind_) {
      case PinKind::kAudio: *out = new AudioPropertiesObject(state_); break;
      case PinKind::kVideo: *out = new VideoPropertiesObject(state_); break;
      case PinKind::kEvent:
      case PinKind::kImageMap: *out = new NoPropertiesObject; break;
    }
    return kOk;
  }
  Result Encode(MediaSample* sample) override {
    if (!sample) return kInvalidArgument;
    // Samples are refused outside an encoding run and on pins that are not enabled. The map
    // already holds every pin's MIME type, so operator[] adds no entry.
    if (!state_->encoding || !state_->pin_enabled[MimeOf(kind_)]) return kUnexpected;
    void* found = nullptr;
    // The sample must be one made by this engine's CreateInstance. The reference that
    // QueryInterface adds is given back below.
    if (Failed(sample->QueryInterface(kIidSampleData, &found))) return kInvalidArgument;
    auto* ours = static_cast<SampleObject*>(found);
    bool ok = false;
    // Only sound and pictures reach the queue; any other kind leaves ok false and returns kFail.
    if (kind_ == PinKind::kAudio || kind_ == PinKind::kVideo) {
      ok =
          state_->queue.Push(kind_ == PinKind::kVideo, ours->data(), ours->size(), ours->time_ms(), state_->last_error);
    }
    ours->Release();
    return ok ? kOk : kFail;
  }

 private:
  PinKind kind_;
  std::shared_ptr<EngineState> state_;
};

class PinEnumeratorObject final : public Object<PinEnumerator> {
 public:
  // The enumerator holds its own reference to each pin, so the pins stay alive while it exists,
  // even after the engine is released.
  explicit PinEnumeratorObject(std::vector<PinObject*> pins) : pins_(std::move(pins)) {
    for (PinObject* pin : pins_) pin->AddRef();
  }
  Result QueryInterface(const Guid& id, void** out) override { return Answer(id, kIidUnknown, this, out); }
  // First rewinds. Next then hands out each pin once, with a reference the caller must Release,
  // and returns kEndOfList after the last one.
  Result First(Unknown** pin) override {
    next_ = 0;
    return Next(pin);
  }
  Result Next(Unknown** pin) override {
    if (!pin) return kInvalidArgument;
    *pin = nullptr;
    if (next_ >= pins_.size()) return kEndOfList;
    PinObject* found = pins_[next_++];
    found->AddRef();
    *pin = found;
    return kOk;
  }

 protected:
  ~PinEnumeratorObject() override {
    for (PinObject* pin : pins_) pin->Release();
  }

 private:
  std::vector<PinObject*> pins_;
  std::size_t next_ = 0;
};

class ClipPropertiesObject final : public Object<ClipProperties> {
 public:
  explicit ClipPropertiesObject(std::shared_ptr<EngineState> state) : state_(std::move(state)) {}
  Result QueryInterface(const Guid& id, void** out) override { return Answer(id, kIidUnknown, this, out); }
  Result SetTitle(const char* text) override { return Store(text, state_->setup.title); }
  Result SetAuthor(const char* text) override { return Store(text, state_->setup.author); }
  Result SetCopyright(const char* text) override { return Store(text, state_->setup.copyright); }
  Result SetComment(const char* text) override { return Store(text, state_->setup.comment); }
  Result SetOutputFilename(const char* path) override { return Store(path, state_->setup.path); }
  Result SetAllowSaving(std::int32_t on) override { return StoreSwitch(on, state_->setup.allow_saving); }
  Result SetPerfectPlay(std::int32_t on) override { return StoreSwitch(on, state_->setup.perfect_play); }
  Result SetLiveBroadcast(std::int32_t on) override { return StoreSwitch(on, state_->setup.live_broadcast); }
  Result SetCropToCodecSize(std::int32_t on) override { return StoreSwitch(on, state_->setup.crop_to_codec_size); }
  Result SetWriteDescription(std::int32_t on) override { return StoreSwitch(on, state_->setup.write_description); }

 private:
  // A null text is refused; an empty one clears the field.
  static Result Store(const char* text, std::string& field) {
    if (!text) return kInvalidArgument;
    field = text;
    return kOk;
  }
  std::shared_ptr<EngineState> state_;
};

class TargetSettingsObject final : public Object<TargetSettings> {
 public:
  explicit TargetSettingsObject(std::shared_ptr<EngineState> state) : state_(std::move(state)) {}
  Result QueryInterface(const Guid& id, void** out) override { return Answer(id, kIidTargetSettings, this, out); }
  Result SetVideoQuality(std::int32_t quality) override {
    if (quality < 0 || quality >= kVideoQualityCount) return kInvalidArgument;
    state_->setup.video_quality = quality;
    return kOk;
  }
  Result SetAudioContent(std::int32_t content) override {
    if (content < 0 || content >= kAudioContentCount) return kInvalidArgument;
    state_->setup.audio_content = content;
    return kOk;
  }
  // With every flag cleared, PrepareToEncode falls back to kAudience56K.
  Result RemoveAllAudiences() override {
    std::fill(state_->audiences.begin(), state_->audiences.end(), false);
    return kOk;
  }
  Result AddAudience(std::int32_t audience) override {
    if (audience < 0 || audience >= kAudienceCount) return kInvalidArgument;
    state_->audiences[static_cast<std::size_t>(audience)] = true;
    return kOk;
  }

 private:
  std::shared_ptr<EngineState> state_;
};

class EngineObject final : public Object<BuildEngine, ClassFactory, PropertyStore> {
 public:
  // The four pins are made once per engine and share its state. Every kind starts disabled, so a
  // caller must enable pins before preparing.
  EngineObject() : state_(std::make_shared<EngineState>()) {
    for (PinKind kind : {PinKind::kAudio, PinKind::kVideo, PinKind::kEvent, PinKind::kImageMap}) {
      pins_.push_back(new PinObject(kind, state_));
      state_->pin_enabled[MimeOf(kind)] = false;
    }
  }

  // Three ids get three different base pointers of the same object. Any other id goes to Answer
  // against the root id, so it yields kNoInterface unless it is kIidUnknown.
  Result QueryInterface(const Guid& id, void** out) override {
    if (!out) return kInvalidArgument;
    if (id == kIidClassFactory) return Answer(id, kIidClassFactory, static_cast<ClassFactory*>(this), out);
    if (id == kIidEngineProperties) return Answer(id, kIidEngineProperties, static_cast<PropertyStore*>(this), out);
    return Answer(id, kIidUnknown, static_cast<BuildEngine*>(this), out);
  }

  Result GetPinEnumerator(PinEnumerator** out) override {
    if (!out) return kInvalidArgument;
    *out = new PinEnumeratorObject(pins_);
    return kOk;
  }
  Result SetPinEnabled(const char* mime_type, std::int32_t enabled) override {
    if (!mime_type) return kInvalidArgument;
    const auto pin = state_->pin_enabled.find(mime_type);
    // An unknown MIME type is refused rather than added to the map.
    if (pin == state_->pin_enabled.end()) return kInvalidArgument;
    pin->second = enabled != 0;
    return kOk;
  }
  Result SetRealTimeEncoding(std::int32_t on) override { return StoreSwitch(on, state_->setup.real_time); }
  Result SetVariableBitRate(std::int32_t on) override { return StoreSwitch(on, state_->setup.variable_bit_rate); }
  Result GetClipProperties(ClipProperties** out) override {
    if (!out) return kInvalidArgument;
    *out = new ClipPropertiesObject(state_);
    return kOk;
  }
  Result GetTargetSettings(Unknown** out) override {
    if (!out) return kInvalidArgument;
    *out = static_cast<TargetSettings*>(new TargetSettingsObject(state_));
    return kOk;
  }

  Result PrepareToEncode() override {
    EngineState& state = *state_;
    // A second prepare without DoneEncoding is refused, so the running queue and the open file are
    // not replaced.
    if (state.encoding) return kUnexpected;
    // This engine makes pictures and sound; events and image maps are not among what it can write.
    if (state.pin_enabled[kMimeEvent] || state.pin_enabled[kMimeImageMap]) {
      state.last_error = "events and image maps are not made by this engine";
      return kFail;
    }
    // Copied so that this run's settings are fixed; later setter calls change only state.setup,
    // which the next run will use.
    EncoderSetup setup = state.setup;
    setup.audio = state.pin_enabled[kMimeAudio];
    setup.video = state.pin_enabled[kMimeVideo];
    setup.audience = kAudience56K;
    // The highest flag that is set wins. For example, with audiences 2 and 5 added, setup.audience
    // becomes 5; with none set, it stays kAudience56K.
    for (int audience = 0; audience < kAudienceCount; ++audience) {
      if (state.audiences[static_cast<std::size_t>(audience)]) setup.audience = audience;
    }
    std::string error;
    if (!state.encoder.Open(setup, error)) {
      state.last_error = error;
      return kFail;
    }
    // Started only after the encoder has opened; from here on, pin samples go through the queue.
    state.queue.Start(state.encoder);
    state.encoding = true;
    return kOk;
  }
  Result DoneEncoding() override {
    EngineState& state = *state_;
    if (!state.encoding) return kUnexpected;
    // Cleared first so that even a failing finish ends the run and lets the next PrepareToEncode
    // go ahead.
    state.encoding = false;
    std::string error;
    // Finish encodes everything still waiting. If any sample failed, the file is abandoned instead
    // of closed, and Abandon removes it when this run created it.
    if (!state.queue.Finish(error)) {
      state.encoder.Abandon();
      state.last_error = error;
      return kFail;
    }
    // Close flushes both encoders, writes the trailer and sets the clip's flags in the file.
    if (!state.encoder.Close()) {
      state.last_error = state.encoder.error();
      return kFail;
    }
    return kOk;
  }

  Result CreateInstance(const Guid& class_id, Unknown** out) override {
    if (!out) return kInvalidArgument;
    *out = nullptr;
    // An unknown class id leaves `*out` null and gives kNoInterface.
    if (class_id == kClsidBuffer) *out = static_cast<Buffer*>(new BufferObject);
    if (class_id == kClsidMediaSample) *out = static_cast<MediaSample*>(new SampleObject);
    return *out ? kOk : kNoInterface;
  }

  Result SetProperty(const char* name, Unknown* value) override {
    if (!name || !value) return kInvalidArgument;
    void* found = nullptr;
    // Any object that answers kIidBuffer is accepted. Its bytes are copied, so the caller may
    // release the value afterwards, and the reference QueryInterface added is given back here.
    if (Failed(value->QueryInterface(kIidBuffer, &found))) return kInvalidArgument;
    auto* buffer = static_cast<Buffer*>(found);
    // Setting an existing name replaces its bytes.
    state_->properties[name].assign(buffer->Data(), buffer->Data() + buffer->Size());
    buffer->Release();
    return kOk;
  }
  Result GetProperty(const char* name, Unknown** out) override {
    if (!name || !out) return kInvalidArgument;
    *out = nullptr;
    const auto found = state_->properties.find(name);
    // An unknown name gives kFail, with `*out` left null.
    if (found == state_->properties.end()) return kFail;
    auto* buffer = new BufferObject;
    // Each get returns a fresh copy, so changing it leaves the stored property unchanged.
    buffer->Set(found->second.data(), static_cast<std::uint32_t>(found->second.size()));
    *out = static_cast<Buffer*>(buffer);
    return kOk;
  }

  const std::string& last_error() const { return state_->last_error; }

 protected:
  // The queue thread is stopped before the encoder it feeds is abandoned. The pins are released
  // last and live on while an enumerator or a caller still holds them.
  ~EngineObject() override {
    state_->queue.Drop();
    if (state_->encoding) state_->encoder.Abandon();
    for (PinObject* pin : pins_) pin->Release();
  }

 private:
  std::shared_ptr<EngineState> state_;
  std::vector<PinObject*> pins_;
};

/// The folders the engine was told about, by key.
std::map<std::string, std::string>& AccessPaths() {
  // A single map for the whole library, filled by SetDLLAccessPath and shared by every engine.
  static std::map<std::string, std::string> paths;
  return paths;
}

}  // namespace

}  // namespace corvex::rm

CORVEX_ENGINE_EXPORT corvex::rm::Result SetDLLAccessPath(const char* block) {
  using namespace corvex::rm;
  // The block is a run of NUL-terminated key=value entries, ended by an empty entry.
  if (!block) return kInvalidArgument;
  // The codecs are part of this library, so the folders are only kept; a block is read up to its empty
  // entry and never beyond its documented size.
  AccessPaths().clear();
  std::size_t at = 0;
  // Stops at the empty entry or at byte 2048. For example, the entries a=1 and b=2 move `at` to 4
  // and then to 8, where the empty entry ends the loop.
  while (at < 2048 && block[at] != '\0') {
    const std::string entry(block + at, strnlen(block + at, 2048 - at));
    const std::size_t equals = entry.find('=');
    // Entries without '=' are skipped, and a repeated key keeps its last value.
    if (equals != std::string::npos) AccessPaths()[entry.substr(0, equals)] = entry.substr(equals + 1);
    at += entry.size() + 1;
  }
  return kOk;
}

CORVEX_ENGINE_EXPORT corvex::rm::Result RMACreateRMBuildEngine(corvex::rm::BuildEngine** out) {
  using namespace corvex::rm;
  if (!out) return kInvalidArgument;
  *out = new EngineObject;
  return kOk;
}

/// Why the last failing call of an engine failed, for diagnostics; empty when nothing failed.
CORVEX_ENGINE_EXPORT const char* CorvexEngineLastError(corvex::rm::BuildEngine* engine) {
  if (!engine) return "";
  // The cast holds for engines made by RMACreateRMBuildEngine. The returned text lives in the
  // engine's state, so it changes with the next failure and ends with the engine.
  return static_cast<corvex::rm::EngineObject*>(engine)->last_error().c_str();
}

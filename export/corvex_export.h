// The one header export plug-ins include. Plug-ins are loaded at run time and link nothing of the
// program, so everything a writer and the program exchange is declared here and nowhere else. Only
// standard headers may be included: a plug-in is built without the program's include folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvex {

/// The product and its maker's web site, as writers name them in what they write (such as a default
/// comment). The program's own addresses start from the same site.
namespace maker {
inline constexpr const char kProduct[] = "Corvex";
inline constexpr const char kWebSite[] = "https://www.pellamy.works/";
}  // namespace maker

/// Characters of a text setting including its terminating zero: a stored text has at most 499.
inline constexpr std::size_t kWriterTextSize = 500;

/// The settings record of a writer. The program writes these fields directly and the plug-in reads them,
/// so the layout is fixed here and checked below; every "set" flag says whether its value was given.
struct OutputWriterFields {
  std::uint8_t reserved[4];
  /// Zeroed by the constructor. The last four bytes are kept for a block a writer may own; no writer of
  /// ours uses them, so the base never frees anything from here.
  std::uint8_t private_bytes[16];
  /// Display name: the menu item, the file-dialog title and its filter label.
  const char* name;
  std::int32_t file_name_set;
  char file_name[kWriterTextSize];
  std::int32_t title_set;
  char title[kWriterTextSize];
  std::int32_t author_set;
  char author[kWriterTextSize];
  std::int32_t copyright_set;
  char copyright[kWriterTextSize];
  std::int32_t comment_set;
  char comment[kWriterTextSize];
  /// A further description text that nothing reads; kept so the record keeps its shape.
  std::int32_t fifth_text_set;
  char fifth_text[kWriterTextSize];
  std::int32_t video_set;
  std::int32_t video_on;
  std::int32_t audio_set;
  std::int32_t audio_on;
  std::int32_t width_set;
  std::int32_t width;
  std::int32_t height_set;
  std::int32_t height;
  /// Never set by the program.
  std::int32_t reserved_pair[2];
  std::int32_t rate_set;
  double frames_per_second;
};

// The record is shared between separately built binaries: a field that moves breaks every plug-in.
static_assert(sizeof(double) == 8, "the frame rate is a 64-bit IEEE number");
static_assert(offsetof(OutputWriterFields, reserved) == 0);
static_assert(offsetof(OutputWriterFields, private_bytes) == 4);
static_assert(sizeof(OutputWriterFields::private_bytes) == 16);
static_assert(offsetof(OutputWriterFields, name) == 24);
static_assert(offsetof(OutputWriterFields, file_name_set) == 24 + sizeof(const char*));
static_assert(offsetof(OutputWriterFields, file_name) == offsetof(OutputWriterFields, file_name_set) + 4);
static_assert(offsetof(OutputWriterFields, title_set) == offsetof(OutputWriterFields, file_name) + 500);
static_assert(offsetof(OutputWriterFields, title) == offsetof(OutputWriterFields, title_set) + 4);
static_assert(offsetof(OutputWriterFields, author_set) == offsetof(OutputWriterFields, title) + 500);
static_assert(offsetof(OutputWriterFields, author) == offsetof(OutputWriterFields, author_set) + 4);
static_assert(offsetof(OutputWriterFields, copyright_set) == offsetof(OutputWriterFields, author) + 500);
static_assert(offsetof(OutputWriterFields, copyright) == offsetof(OutputWriterFields, copyright_set) + 4);
static_assert(offsetof(OutputWriterFields, comment_set) == offsetof(OutputWriterFields, copyright) + 500);
static_assert(offsetof(OutputWriterFields, comment) == offsetof(OutputWriterFields, comment_set) + 4);
static_assert(offsetof(OutputWriterFields, fifth_text_set) == offsetof(OutputWriterFields, comment) + 500);
static_assert(offsetof(OutputWriterFields, fifth_text) == offsetof(OutputWriterFields, fifth_text_set) + 4);
static_assert(offsetof(OutputWriterFields, video_set) == offsetof(OutputWriterFields, fifth_text) + 500);
static_assert(offsetof(OutputWriterFields, video_on) == offsetof(OutputWriterFields, video_set) + 4);
static_assert(offsetof(OutputWriterFields, audio_set) == offsetof(OutputWriterFields, video_on) + 4);
static_assert(offsetof(OutputWriterFields, audio_on) == offsetof(OutputWriterFields, audio_set) + 4);
static_assert(offsetof(OutputWriterFields, width_set) == offsetof(OutputWriterFields, audio_on) + 4);
static_assert(offsetof(OutputWriterFields, width) == offsetof(OutputWriterFields, width_set) + 4);
static_assert(offsetof(OutputWriterFields, height_set) == offsetof(OutputWriterFields, width) + 4);
static_assert(offsetof(OutputWriterFields, height) == offsetof(OutputWriterFields, height_set) + 4);
static_assert(offsetof(OutputWriterFields, reserved_pair) == offsetof(OutputWriterFields, height) + 4);
static_assert(offsetof(OutputWriterFields, rate_set) == offsetof(OutputWriterFields, reserved_pair) + 8);
// The rate follows its flag directly once the flag is padded to the number's alignment.
static_assert(offsetof(OutputWriterFields, frames_per_second) ==
              (offsetof(OutputWriterFields, rate_set) + 4 + alignof(double) - 1) / alignof(double) * alignof(double));

/// The picture handed to WriteVideoFrame, valid only during the call. Pixels are 4 bytes each (B, G, R, A
/// in memory); rows run top to bottom, `row_length` pixels apart.
struct ExportFrame {
  std::int32_t width;
  std::int32_t height;
  /// The width rounded up to a multiple of 4.
  std::int32_t row_length;
  const std::uint8_t* pixels;
};
static_assert(offsetof(ExportFrame, width) == 0);
static_assert(offsetof(ExportFrame, height) == 4);
static_assert(offsetof(ExportFrame, row_length) == 8);
static_assert(offsetof(ExportFrame, pixels) == (sizeof(void*) == 8 ? 16 : 12));

/// Audio blocks are 16-bit signed little-endian stereo at this rate, left sample first.
inline constexpr std::int32_t kExportSampleRate = 44100;
inline constexpr std::int32_t kExportBytesPerFrame = 4;

/// A writer turns the frames and audio blocks of one make, in time order, into an output file. A plug-in
/// derives its writer from this class and owns the object; the program only calls it and reads or writes
/// the settings fields. The program calls the operations by their position in the table of virtual
/// operations, so their order below is part of the interface and must never change.
class OutputWriter : public OutputWriterFields {
 public:
  OutputWriter() : OutputWriterFields{} {}
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  /// Opens the output file named in the settings; non-zero when ready for frames.
  virtual int Open(void* owner_window) = 0;
  /// Finishes and closes the output file; the result is ignored.
  virtual int Close() = 0;
  /// The writer's own options dialog; non-zero when the user confirmed it.
  virtual std::uint8_t ShowOptions(void* owner_window) = 0;
  /// Writes the frame starting at `time_ms` of project time; non-zero when written.
  virtual int WriteVideoFrame(std::int32_t /*time_ms*/, const ExportFrame* /*frame*/) { return 0; }
  /// Writes the sound from `time_ms` to the next frame's time; non-zero when written.
  virtual int WriteAudioBlock(std::int32_t /*time_ms*/, const void* /*samples*/, std::int32_t /*bytes*/) { return 0; }
  virtual bool SupportsAudio() { return false; }
  virtual bool SupportsVideo() { return false; }
  /// The file extension with its dot (".rm") for a make with this content.
  virtual const char* DefaultExtension(bool video_on, bool audio_on) = 0;

  // The setters store a value and mark it given. Only the file name can be refused: it must fit its field.
  int SetFileName(const char* path) {
    if (path == nullptr || path[0] == '\0') return 0;
    const std::size_t length = std::strlen(path);
    if (length >= kWriterTextSize) return 0;
    std::memcpy(file_name, path, length + 1);
    file_name_set = 1;
    return 1;
  }
  /// The description texts: a text that is null, empty or too long for its field is left unset, so that
  /// the writer falls back to its own default.
  int SetTitle(const char* text) { return StoreText(title_set, title, text); }
  int SetAuthor(const char* text) { return StoreText(author_set, author, text); }
  int SetCopyright(const char* text) { return StoreText(copyright_set, copyright, text); }
  int SetComment(const char* text) { return StoreText(comment_set, comment, text); }
  int SetVideoOn(bool on) { return Store(video_set, video_on, on ? 1 : 0); }
  int SetAudioOn(bool on) { return Store(audio_set, audio_on, on ? 1 : 0); }
  int SetWidth(std::int32_t pixels) { return Store(width_set, width, pixels); }
  int SetHeight(std::int32_t rows) { return Store(height_set, height, rows); }
  int SetFramesPerSecond(double rate) {
    frames_per_second = rate;
    rate_set = 1;
    return 1;
  }

  // The getters fail and leave `out` untouched when the value was never given, so a writer can fall back
  // to its own default.
  bool GetFileName(const char*& out) const { return Fetch(file_name_set, file_name, out); }
  bool GetTitle(const char*& out) const { return Fetch(title_set, title, out); }
  bool GetAuthor(const char*& out) const { return Fetch(author_set, author, out); }
  bool GetCopyright(const char*& out) const { return Fetch(copyright_set, copyright, out); }
  bool GetComment(const char*& out) const { return Fetch(comment_set, comment, out); }
  bool GetVideoOn(bool& out) const { return FetchFlag(video_set, video_on, out); }
  bool GetAudioOn(bool& out) const { return FetchFlag(audio_set, audio_on, out); }
  bool GetWidth(std::int32_t& out) const { return Fetch(width_set, width, out); }
  bool GetHeight(std::int32_t& out) const { return Fetch(height_set, height, out); }
  bool GetFramesPerSecond(double& out) const { return Fetch(rate_set, frames_per_second, out); }

 protected:
  // Writers live for the whole run inside their plug-in, which destroys them; the program never deletes
  // one, and a virtual destructor would add slots the interface does not have.
  ~OutputWriter() = default;

 private:
  static int StoreText(std::int32_t& flag, char (&field)[kWriterTextSize], const char* text) {
    flag = 0;
    field[0] = '\0';
    if (text == nullptr || text[0] == '\0') return 0;
    const std::size_t length = std::strlen(text);
    if (length >= kWriterTextSize) return 0;
    std::memcpy(field, text, length + 1);
    flag = 1;
    return 1;
  }
  static int Store(std::int32_t& flag, std::int32_t& field, std::int32_t value) {
    field = value;
    flag = 1;
    return 1;
  }
  template <typename T>
  static bool Fetch(std::int32_t flag, const T& field, T& out) {
    if (flag == 0) return false;
    out = field;
    return true;
  }
  static bool Fetch(std::int32_t flag, const char* field, const char*& out) {
    if (flag == 0) return false;
    out = field;
    return true;
  }
  static bool FetchFlag(std::int32_t flag, std::int32_t field, bool& out) {
    if (flag == 0) return false;
    out = field != 0;
    return true;
  }
};

// The table of virtual operations comes first, the settings record right after it.
static_assert(sizeof(OutputWriter) == sizeof(void*) + sizeof(OutputWriterFields));

/// The one export of a plug-in: creates (once) and returns its writer, or null when it has none.
using CorvexExportPluginFunction = OutputWriter*();
/// The name under which the program looks the export up.
inline constexpr const char kExportPluginSymbol[] = "CorvexExportPlugin";

}  // namespace corvex

/// Put before the definition of CorvexExportPlugin in a plug-in: C linkage and visible from the library
/// even when the plug-in hides everything else.
#define CORVEX_EXPORT_PLUGIN extern "C" __attribute__((visibility("default")))

/// The export every plug-in defines.
CORVEX_EXPORT_PLUGIN corvex::OutputWriter* CorvexExportPlugin();

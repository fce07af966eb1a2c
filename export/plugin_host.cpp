#include "export/plugin_host.h"

#include <filesystem>
#include <system_error>

#include "app/file_names.h"
#include "app/message_box.h"
#include "platform/ini_file.h"

namespace corvex {

namespace {

/// The text after the last '/', '\' or ':'.
/// A plug-in file: "*.so", the suffix in any case, as the folder search of the other platform matched.
bool IsPluginFile(const std::string& name) {
  return HasExtensionNoCase(name, ".so");
}

std::string Extension(OutputWriter& writer, bool video_on, bool audio_on) {
  const char* extension = writer.DefaultExtension(video_on, audio_on);
  return extension ? extension : "";
}

}  // namespace

PluginHost::~PluginHost() {
  Clear();
}

void PluginHost::Clear() {
  // Later plug-ins were loaded while earlier ones were present; let them go first.
  while (!entries_.empty()) entries_.pop_back();
  skipped_.clear();
}

void PluginHost::Discover(const std::string& folder) {
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  if (FileExists(base + kFirstPlugin)) Load(base + kFirstPlugin);
  std::error_code error;
  std::filesystem::directory_iterator it(base.empty() ? "." : base, error);
  if (error) return;
  for (const std::filesystem::directory_entry& found : it) {
    const std::string name = found.path().filename().string();
    if (!IsPluginFile(name) || !found.is_regular_file(error)) continue;
    // Loading skips names already taken, so the first plug-in is not loaded twice.
    Load(base + name);
  }
}

OutputWriter* PluginHost::Load(const std::string& path) {
  const std::string name = FileNamePart(path);
  for (const std::unique_ptr<PluginEntry>& entry : entries_) {
    if (EqualsNoCase(entry->file_name, name)) return entry->writer;
  }
  if (entries_.size() >= kMaxPlugins) {
    skipped_.push_back({path, "too many plug-ins"});
    return nullptr;
  }
  auto entry = std::make_unique<PluginEntry>();
  if (!entry->library.Open(path)) {
    skipped_.push_back({path, entry->library.Error()});
    return nullptr;
  }
  entry->create = reinterpret_cast<CorvexExportPluginFunction*>(entry->library.Symbol(kExportPluginSymbol));
  if (entry->create == nullptr) {
    skipped_.push_back({path, std::string("no ") + kExportPluginSymbol});
    return nullptr;  // the library closes as the entry goes
  }
  entry->writer = entry->create();
  if (entry->writer == nullptr) {
    skipped_.push_back({path, "no writer"});
    return nullptr;
  }
  entry->file_name = name;
  entries_.push_back(std::move(entry));
  return entries_.back()->writer;
}

std::string PluginFolder() {
  return ProgramFolder() + "plugins/";
}

PluginHost& AppPlugins() {
  // Found once, on first use; the libraries close when the program's statics go at exit.
  static PluginHost plugins;
  static const bool discovered = (plugins.Discover(PluginFolder()), true);
  (void)discovered;
  return plugins;
}

OutputWriter* ChooseWriter(const PluginHost& host, bool audio_wanted, bool video_wanted) {
  if (!audio_wanted && !video_wanted) return nullptr;
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < host.Count(); ++i) {
    OutputWriter& writer = *host.At(i).writer;
    if ((video_wanted && writer.SupportsVideo()) || (audio_wanted && writer.SupportsAudio())) {
      items.emplace_back(static_cast<int>(i) + 1, writer.name ? writer.name : host.At(i).file_name);
    }
  }
  // An empty menu could only be dismissed; do not show one.
  if (items.empty()) return nullptr;
  const int chosen = AppDialogs().PopupMenu(items);
  // Only an offered item counts: a stray number must not pick a writer that cannot take the make.
  for (const MenuItem& item : items) {
    if (item.id == chosen) return host.At(static_cast<std::size_t>(chosen - 1)).writer;
  }
  return nullptr;
}

int ConfigureWriter(OutputWriter& writer, const char* file_name, bool video_on, int width, int height,
                    double frames_per_second, bool audio_on) {
  // Every setter runs even after a refusal, in this order, so the writer sees the same stores either way.
  int ok = writer.SetFileName(file_name);
  ok &= writer.SetVideoOn(video_on);
  ok &= writer.SetWidth(width);
  ok &= writer.SetHeight(height);
  ok &= writer.SetFramesPerSecond(frames_per_second);
  ok &= writer.SetAudioOn(audio_on);
  return ok;
}

std::vector<WriterListing> ListWriters(const PluginHost& host) {
  std::vector<WriterListing> list;
  for (std::size_t i = 0; i < host.Count(); ++i) {
    const PluginEntry& entry = host.At(i);
    OutputWriter& writer = *entry.writer;
    WriterListing row;
    row.file_name = entry.file_name;
    row.name = writer.name ? writer.name : "";
    row.audio = writer.SupportsAudio();
    row.video = writer.SupportsVideo();
    if (row.video) row.video_extension = Extension(writer, true, false);
    if (row.audio) row.audio_extension = Extension(writer, false, true);
    if (row.video && row.audio) row.both_extension = Extension(writer, true, true);
    list.push_back(std::move(row));
  }
  return list;
}

std::string FormatWriterList(const PluginHost& host) {
  std::string text;
  for (const WriterListing& row : ListWriters(host)) {
    text += row.file_name + ": " + row.name + " (";
    text += row.video && row.audio ? "video and audio" : row.video ? "video" : row.audio ? "audio" : "nothing";
    text += ")";
    if (!row.video_extension.empty()) text += " video " + row.video_extension;
    if (!row.audio_extension.empty()) text += " audio " + row.audio_extension;
    if (!row.both_extension.empty()) text += " both " + row.both_extension;
    text += "\n";
  }
  for (const SkippedPlugin& skipped : host.Skipped()) {
    text += FileNamePart(skipped.path) + ": skipped, " + skipped.reason + "\n";
  }
  return text;
}

}  // namespace corvex

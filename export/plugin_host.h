// The export plug-ins of this run: finding them in a folder, loading them once, and choosing and
// configuring the writer for one make.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "export/corvex_export.h"
#include "platform/system.h"

namespace corvex {

/// Plug-ins one run keeps at most; further ones are skipped.
inline constexpr std::size_t kMaxPlugins = 127;
/// The plug-in that always comes first when it is there.
inline constexpr const char kFirstPlugin[] = "rmwriter.so";

/// One loaded plug-in. It stays loaded, with its writer, until the host goes.
struct PluginEntry {
  SharedLibrary library;
  CorvexExportPluginFunction* create = nullptr;
  OutputWriter* writer = nullptr;
  /// The library's file name without its folder, as found; names are compared without regard to case.
  std::string file_name;
};

/// A library that was not taken, and why; nobody is told at run time, but the listing shows it.
struct SkippedPlugin {
  std::string path;
  std::string reason;
};

/// The loaded plug-ins in load order. Entries are never removed while the host lives; the libraries are
/// closed, last loaded first, when it goes.
class PluginHost {
 public:
  PluginHost() = default;
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  /// Loads the plug-ins of `folder`: "rmwriter.so" first when present, then every "*.so" file in the order
  /// the folder lists them, each once.
  void Discover(const std::string& folder);
  /// The writer of the library at `path`, loading it first unless a library of the same file name
  /// (ignoring case) is already loaded; nullptr when it cannot be loaded or offers no writer.
  OutputWriter* Load(const std::string& path);

  std::size_t Count() const { return entries_.size(); }
  const PluginEntry& At(std::size_t index) const { return *entries_[index]; }
  const std::vector<SkippedPlugin>& Skipped() const { return skipped_; }

  /// Closes every library, last loaded first; the writers die with their libraries.
  void Clear();

 private:
  std::vector<std::unique_ptr<PluginEntry>> entries_;
  std::vector<SkippedPlugin> skipped_;
};

/// The plug-ins of the program, loaded from PluginFolder() on first use and kept for the whole run.
PluginHost& AppPlugins();
/// The "plugins" folder beside the program, with a trailing '/'.
std::string PluginFolder();

/// The writer the user picks for a make from a pop-up menu of the writers that can take part of what is
/// made, or nullptr (nothing wanted, no candidate, or the menu dismissed). Items are the writers' names,
/// numbered by table position plus one.
OutputWriter* ChooseWriter(const PluginHost& host, bool audio_wanted, bool video_wanted);

/// Stores the settings of one make into `writer`: file name, video on, width, height, frame rate, audio
/// on. Non-zero when all were taken; only a missing, empty or too long (500 characters or more) file name
/// is refused, and then nothing else decides the result.
int ConfigureWriter(OutputWriter& writer, const char* file_name, bool video_on, int width, int height,
                    double frames_per_second, bool audio_on);

/// What one loaded writer offers, for listing them.
struct WriterListing {
  std::string file_name;
  std::string name;
  bool audio = false;
  bool video = false;
  /// The default extension for each kind of make the writer takes: video only, audio only, both; empty
  /// where the writer does not take that kind.
  std::string video_extension;
  std::string audio_extension;
  std::string both_extension;
};
std::vector<WriterListing> ListWriters(const PluginHost& host);
/// The listing as text, one line per writer and one per skipped library.
std::string FormatWriterList(const PluginHost& host);

}  // namespace corvex

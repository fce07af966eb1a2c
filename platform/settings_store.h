// Per-user settings in sections of named texts, kept in one INI file under the configuration folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace corvex {

/// The per-user settings store. Reading a missing section or value gives an empty text; a failed write keeps
/// the value in memory for this run and says why on stderr, once. A settings file that is there but refused
/// (no regular file, too large, unreadable) gives the defaults, is named on stderr once, and is never replaced.
class SettingsStore {
 public:
  /// The store in `path`.
  explicit SettingsStore(std::string path);
  /// The store of this user: $XDG_CONFIG_HOME/pellamy.works/settings.ini.
  static std::string DefaultPath();

  std::string Read(std::string_view section, std::string_view name) const;
  /// True when the value exists (even when it is empty).
  bool Has(std::string_view section, std::string_view name) const;
  /// Sets a value and saves the file, unless a batch is open.
  void Write(std::string_view section, std::string_view name, std::string_view text);
  /// Opens a batch: writes stay in memory until the matching EndBatch saves them in one go, so storing every
  /// preference costs one rewrite of the file instead of one a value. Batches nest.
  void BeginBatch();
  /// Closes a batch; the outermost one saves what was written in it.
  void EndBatch();
  /// Reads the file again (another program may have changed it).
  void Reload();
  const std::string& Path() const { return path_; }

 private:
  void Save();

  std::string path_;
  IniFile ini_;
  bool refused_ = false;  // the file there was not read, so writing it would destroy what it holds
  int batch_depth_ = 0;
  bool unsaved_ = false;  // written in the open batch, not yet saved
};

}  // namespace corvex

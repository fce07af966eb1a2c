/*
 * Keeps the settings in an in-memory IniFile and rewrites the file at path_ after each Write, or
 * once when the outermost batch closes. Reload decides refused_, and while it is set Save never
 * touches the file, so values written then live only in memory.
 */
#include "platform/settings_store.h"

#include "platform/file_io.h"
#include "platform/system.h"

namespace corvex {

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
  Reload();
}

std::string SettingsStore::DefaultPath() {
  return ConfigFolder() + "/pellamy.works/settings.ini";
}

std::string SettingsStore::Read(std::string_view section, std::string_view name) const {
  return ini_.Get(section, name).value_or(std::string());
}

bool SettingsStore::Has(std::string_view section, std::string_view name) const {
  return ini_.Get(section, name).has_value();
}

void SettingsStore::Write(std::string_view section, std::string_view name, std::string_view text) {
  ini_.Set(section, name, text);
  if (batch_depth_ > 0) {
    unsaved_ = true;
    return;
  }
  Save();
}

void SettingsStore::BeginBatch() {
  ++batch_depth_;
}

void SettingsStore::EndBatch() {
  // A stray EndBatch at depth 0 does nothing. Otherwise only the call that brings the depth to 0
  // with writes pending saves: Begin, Begin, Write, End leaves depth 1 and saves nothing yet.
  if (batch_depth_ == 0 || --batch_depth_ > 0 || !unsaved_) return;
  unsaved_ = false;
  Save();
}

void SettingsStore::Save() {
  if (refused_) return;
  const std::size_t slash = path_.rfind('/');
  if (slash != std::string::npos) MakeFolders(path_.substr(0, slash));
  std::string reason;
  if (!ini_.Save(path_, &reason)) WarnOnce("corvex: cannot write " + path_ + ": " + reason);
}

void SettingsStore::Reload() {
  std::string reason;
  // A failed load that gives no reason is not refused, so later writes are saved; only a failure
  // with a reason blocks saving.
  refused_ = !ini_.Load(path_, &reason) && !reason.empty();
  if (refused_) {
    WarnOnce("corvex: ignoring " + path_ + ": " + reason +
             "; starting with the default settings, changes are not saved");
  }
}

}  // namespace corvex

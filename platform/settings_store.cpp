#include "platform/settings_store.h"

#include "platform/system.h"

namespace corvex {

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) { ini_.Load(path_); }

std::string SettingsStore::DefaultPath() { return ConfigFolder() + "/pellamy.works/settings.ini"; }

std::string SettingsStore::Read(std::string_view section, std::string_view name) const {
  return ini_.Get(section, name).value_or(std::string());
}

bool SettingsStore::Has(std::string_view section, std::string_view name) const {
  return ini_.Get(section, name).has_value();
}

void SettingsStore::Write(std::string_view section, std::string_view name, std::string_view text) {
  ini_.Set(section, name, text);
  const std::size_t slash = path_.rfind('/');
  if (slash != std::string::npos) MakeFolders(path_.substr(0, slash));
  ini_.Save(path_);
}

void SettingsStore::Reload() { ini_.Load(path_); }

}  // namespace corvex

/*
 * Holds the run-wide GlobalSettings: the language, the string table and a tree of PrefItem groups
 * mirrored into a SettingsStore. Each group's section name comes from the path of group ids down
 * to it. The constructor only settles the language and builds default preferences. LoadDefaults
 * then resets the texts, applies the language's default.skn translation and reads stored values
 * when the stored program version matches. Settings() makes the instance lazily, and
 * InstallSettings swaps it.
 */
#include "app/global_settings.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/ids.h"
#include "app/result_flags.h"
#include "app/version.h"
#include "platform/ini_file.h"
#include "platform/system.h"

namespace corvex {

namespace {
constexpr const char* kTranslation = "Translation";

struct LocaleName {
  const char* prefix;
  int locale;
};
// Matched on the first two characters of a locale variable, and the first matching entry wins;
// "no" and "nb" share an id.
constexpr LocaleName kLocales[] = {
    {"de", 0x0407}, {"en", 0x0409}, {"fr", 0x040C}, {"es", 0x0C0A}, {"it", 0x0410},
    {"nl", 0x0413}, {"pt", 0x0816}, {"sv", 0x041D}, {"da", 0x0406}, {"fi", 0x040B},
    {"no", 0x0414}, {"nb", 0x0414}, {"pl", 0x0415}, {"cs", 0x0405}, {"ja", 0x0411},
};

// Depth first: an item's own id is checked before its children, so a group whose id matches is
// returned itself.
PrefItem* FindIn(PrefItem& group, StringId id) {
  for (PrefItem& item : group.items) {
    if (item.id == id) return &item;
    if (item.kind == PrefKind::kGroup) {
      if (PrefItem* found = FindIn(item, id)) return found;
    }
  }
  return nullptr;
}

PrefItem* FindGroup(PrefItem& top, StringId group) {
  if (top.id == group && top.kind == PrefKind::kGroup) return &top;
  PrefItem* g = FindIn(top, group);
  return g && g->kind == PrefKind::kGroup ? g : nullptr;
}

std::unique_ptr<GlobalSettings>& Installed() {
  static std::unique_ptr<GlobalSettings> settings;
  return settings;
}
}  // namespace

std::string EscapeLineBreaks(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Carriage returns are dropped, so "a\r\nb" is stored as a, backslash, n, b and reads back
    // with a single line break.
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

std::string UnescapeLineBreaks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed by 'n' is turned back; a lone backslash, including one at the end,
    // is kept.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int UserLocaleFromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // Unset and empty variables are skipped and the first set one decides, e.g. LANG=de_DE.UTF-8
    // gives "de" and 0x0407.
    if (!v || !*v) continue;
    const std::string_view value(v);
    for (const LocaleName& l : kLocales) {
      if (value.substr(0, 2) == l.prefix) return l.locale;
    }
    // A set variable with an unknown prefix yields 0x0409 without looking at the later variables.
    return 0x0409;
  }
  return 0x0409;
}

// The low ten bits of the locale give the language: 0x0409 & 0x3FF = 9, kLanguageEnglish, and
// 0x0407 gives 7, kLanguageGerman.
GlobalSettings::GlobalSettings(std::unique_ptr<SettingsStore> store, int user_locale)
    : store_(std::move(store)), user_locale_(user_locale), language_(user_locale & 0x3FF) {
  // A language chosen earlier wins over the locale, so the program starts in the language the user picked.
  const std::string stored = store_->Read(SectionForPath({pref::kGlobal, pref::kLayout}), ValueName(pref::kLanguage));
  if (!stored.empty()) {
    // atoi gives 0 for a non-number, which the range test turns into keeping the locale's
    // language.
    const int lang = std::atoi(stored.c_str());
    if (lang > 0 && lang <= 0x3FF) language_ = lang;
  }
  prefs_ = DefaultPreferences(language_);
}

std::string GlobalSettings::LanguageFolder() const {
  return ProgramFolder() + std::to_string(language_) + "/";
}

std::string GlobalSettings::HelpFileName(char letter, StringId topic, const std::string& extension) const {
  char buf[64];
  // Example: language 9, letter 'h', topic 42 and ".txt" give "9/h0000042.txt".
  std::snprintf(buf, sizeof buf, "%d/%c%07d", language_, letter, topic);
  return buf + extension;
}

std::string GlobalSettings::HelpUrl(const std::string& base, char letter, StringId topic,
                                    const std::string& extension) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d/%c%07d", language_, letter, topic);
  return base + buf + extension;
}

bool GlobalSettings::LoadTranslation(const std::string& path) {
  IniFile ini;
  if (!ini.Load(path)) return false;
  for (StringId id = 1; id <= kStringSlots; ++id) {
    std::string value = ini.Get(kTranslation, std::to_string(id)).value_or(std::string());
    // The limit applies to the escaped text, so each "\n" counts two characters; an empty or
    // missing value keeps the current text.
    if (value.size() > kStringSlotSize - 1) value.resize(kStringSlotSize - 1);
    if (!value.empty()) strings_.Set(id, UnescapeLineBreaks(value));
  }
  // Writes store values only for preferences not yet stored, leaving values the user already has
  // alone.
  WritePreferences(false);
  return true;
}

bool GlobalSettings::SaveTranslation(const std::string& path, std::string* reason) const {
  // Written whole even when nothing differs: the file then holds no keys, which is what it should say.
  IniFile ini;
  for (StringId id = 1; id <= kStringSlots; ++id) {
    const char* built_in = BuiltInText(id);
    const std::string& current = strings_.Text(id);
    // Ids without a built-in text, and emptied texts, are never written.
    if (built_in && !current.empty() && current != built_in) {
      ini.Set(kTranslation, std::to_string(id), EscapeLineBreaks(current));
    }
  }
  return ini.Save(path, reason);
}

int GlobalSettings::SetLanguage(StringId command) {
  switch (command) {
    case kCmdLanguageEnglish: language_ = kLanguageEnglish; break;
    case kCmdLanguageGerman: language_ = kLanguageGerman; break;
    case kCmdLanguageDefault: language_ = user_locale_ & 0x3FF; break;
    default: return 0;
  }
  // Stored first, so that reading the stored preferences keeps the new choice.
  store_->Write(SectionForPath({pref::kGlobal, pref::kLayout}), ValueName(pref::kLanguage), std::to_string(language_));
  LoadDefaults();
  return kResultRedraw;
}

void GlobalSettings::LoadDefaults() {
  prefs_ = DefaultPreferences(language_);
  strings_.ResetToBuiltIn();
  // Through LoadTranslation this also writes defaults for preferences not yet in the store, before
  // the stored ones are read below.
  LoadTranslation(LanguageFolder() + "default.skn");
  // Stored preferences are read only when the store was written by this same version; otherwise
  // the version is recorded and the defaults stay for this run.
  if (store_->Read("user", "big") == std::to_string(kVersionBig) &&
      store_->Read("user", "small") == std::to_string(kVersionSmall)) {
    ReadPreferences();
  } else {
    store_->Write("user", "big", std::to_string(kVersionBig));
    store_->Write("user", "small", std::to_string(kVersionSmall));
  }
}

void GlobalSettings::ResetSkin() {
  PrefItem defaults = DefaultPreferences(language_);
  for (PrefItem& item : prefs_.items) {
    // Only top-level groups are replaced, whole, by the default group with the same id; Layout and
    // OutputInfo keep the user's values, and items that are not groups are untouched.
    if (item.kind != PrefKind::kGroup || item.id == pref::kLayout || item.id == pref::kOutputInfo) continue;
    for (const PrefItem& d : defaults.items) {
      if (d.id == item.id) item = d;
    }
  }
  strings_.ResetToBuiltIn();
  IniFile ini;
  // Texts come back as in LoadTranslation, but no preferences are written, so the reset lives in
  // memory until a WritePreferences.
  if (ini.Load(LanguageFolder() + "default.skn")) {
    for (StringId id = 1; id <= kStringSlots; ++id) {
      const std::string value = ini.Get(kTranslation, std::to_string(id)).value_or(std::string());
      if (!value.empty()) strings_.Set(id, UnescapeLineBreaks(value));
    }
  }
}

void GlobalSettings::WritePreferences(bool all) {
  // Each save flushes the whole file to the disk; a hundred preferences make one save, not a hundred.
  store_->BeginBatch();
  // The path starts with the root id so SectionForPath names the top section; WriteGroup pushes
  // and pops group ids on it as it descends.
  std::vector<StringId> path{prefs_.id};
  WriteGroup(prefs_, path, all);
  store_->EndBatch();
}

void GlobalSettings::WriteGroup(const PrefItem& group, std::vector<StringId>& path, bool all) {
  const std::string section = SectionForPath(path);
  for (const PrefItem& item : group.items) {
    if (item.kind == PrefKind::kGroup) {
      path.push_back(item.id);
      WriteGroup(item, path, all);
      path.pop_back();
      continue;
    }
    if (!item.IsStored()) continue;
    const std::string name = ValueName(item.id);
    // With all false, an existing stored value is never overwritten.
    if (!all && store_->Has(section, name)) continue;
    switch (item.kind) {
      // Flags are written as "1" or an empty text, and ReadGroup reads any non-empty text as on.
      case PrefKind::kFlag: store_->Write(section, name, item.value ? "1" : ""); break;
      case PrefKind::kText:
      case PrefKind::kPath: store_->Write(section, name, item.text); break;
      default: store_->Write(section, name, std::to_string(item.value)); break;
    }
  }
}

void GlobalSettings::ReadPreferences() {
  std::vector<StringId> path{prefs_.id};
  ReadGroup(prefs_, path);
}

void GlobalSettings::ReadGroup(PrefItem& group, std::vector<StringId>& path) {
  const std::string section = SectionForPath(path);
  for (PrefItem& item : group.items) {
    if (item.kind == PrefKind::kGroup) {
      path.push_back(item.id);
      ReadGroup(item, path);
      path.pop_back();
      continue;
    }
    // A value that was never stored keeps its default instead of reading as empty (flags would turn off).
    if (!item.IsStored() || !store_->Has(section, ValueName(item.id))) continue;
    std::string text = store_->Read(section, ValueName(item.id));
    switch (item.kind) {
      case PrefKind::kFlag: item.value = text.empty() ? 0 : 1; break;
      case PrefKind::kText:
      case PrefKind::kPath:
        // Texts are cut to kPrefTextSize - 1 characters; numbers go through strtol, so an
        // unparsable value reads as 0.
        if (text.size() > kPrefTextSize - 1) text.resize(kPrefTextSize - 1);
        item.text = text;
        break;
      default: item.value = static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10)); break;
    }
  }
}

PrefItem* GlobalSettings::FindItem(StringId id, StringId group) {
  PrefItem* g = FindGroup(prefs_, group);
  return g ? FindIn(*g, id) : nullptr;
}

const PrefItem* GlobalSettings::FindItem(StringId id, StringId group) const {
  // The non-const overload only searches, so casting away const does not change the object.
  return const_cast<GlobalSettings*>(this)->FindItem(id, group);
}

std::int32_t GlobalSettings::Value(StringId id) const {
  const PrefItem* item = FindItem(id);
  return item ? item->value : 0;
}

void GlobalSettings::SetValue(StringId id, std::int32_t value) {
  if (PrefItem* item = FindItem(id)) item->value = value;
}

PrefItem* GlobalSettings::SkinGroup(StringId caption) {
  // These four application groups may sit anywhere in the tree; every other caption must be a
  // direct child of the ControlSkins group.
  for (StringId app_group : {pref::kBackgroundImage, pref::kBackgroundDark, pref::kLogoImage, pref::kHelpBackground}) {
    if (caption == app_group) return FindGroup(prefs_, caption);
  }
  PrefItem* controls = FindGroup(prefs_, pref::kControlSkins);
  if (!controls) return nullptr;
  for (PrefItem& g : controls->items) {
    if (g.id == caption) return &g;
  }
  return nullptr;
}

std::string GlobalSettings::SkinPicture(StringId caption) const {
  PrefItem* group = const_cast<GlobalSettings*>(this)->SkinGroup(caption);
  if (!group) return {};
  for (const PrefItem& item : group->items) {
    if (item.id == pref::kSkinPicture) return item.text;
  }
  return {};
}

bool GlobalSettings::SetSkinPicture(StringId caption, const std::string& path) {
  PrefItem* group = SkinGroup(caption);
  if (!group) return false;
  for (PrefItem& item : group->items) {
    if (item.id == pref::kSkinPicture) {
      item.text = path.substr(0, kPrefTextSize - 1);
      return true;
    }
  }
  return false;
}

bool GlobalSettings::SetSkinColour(StringId caption, StringId which, std::int32_t rgb) {
  PrefItem* group = SkinGroup(caption);
  if (!group) return false;
  for (PrefItem& item : group->items) {
    // Only a colour item matches, so an id naming another kind of item is refused with false.
    if (item.id == which && item.kind == PrefKind::kColour) {
      item.value = rgb;
      return true;
    }
  }
  return false;
}

std::int32_t GlobalSettings::SkinColour(StringId caption, StringId which) const {
  PrefItem* group = const_cast<GlobalSettings*>(this)->SkinGroup(caption);
  if (!group) return kNoColour;
  for (const PrefItem& item : group->items) {
    if (item.id == which && item.kind == PrefKind::kColour) return item.value;
  }
  return kNoColour;
}

GlobalSettings& Settings() {
  // Built on first use from the default store path and the environment's locale; LoadDefaults is
  // not run here.
  if (!Installed()) {
    Installed() = std::make_unique<GlobalSettings>(std::make_unique<SettingsStore>(SettingsStore::DefaultPath()),
                                                   UserLocaleFromEnvironment());
  }
  return *Installed();
}

std::unique_ptr<GlobalSettings> InstallSettings(std::unique_ptr<GlobalSettings> settings) {
  // The previous object may be null; installing null makes the next Settings() call build a fresh
  // one.
  std::unique_ptr<GlobalSettings> previous = std::move(Installed());
  Installed() = std::move(settings);
  return previous;
}

const std::string& Text(StringId id) {
  return Settings().Text(id);
}

}  // namespace corvex

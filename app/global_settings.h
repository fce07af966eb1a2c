// The process-wide settings: the string table, the language and the preference tree with its storage.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ids.h"
#include "app/preferences.h"
#include "app/string_table.h"
#include "platform/settings_store.h"

namespace corvex {

inline constexpr int kLanguageEnglish = 9;
inline constexpr int kLanguageGerman = 7;

/// The user's default locale id from the environment (LC_ALL, LC_MESSAGES, LANG): 0x0407 for German,
/// 0x0409 for English and so on; English when nothing is set.
int UserLocaleFromEnvironment();

/// Strings, language and preferences for the whole run.
class GlobalSettings {
 public:
  /// Settings kept in `store`; `user_locale` decides the default language.
  GlobalSettings(std::unique_ptr<SettingsStore> store, int user_locale);

  const StringTable& Strings() const { return strings_; }
  StringTable& Strings() { return strings_; }
  /// Shortcut for Strings().Text(id).
  const std::string& Text(StringId id) const { return strings_.Text(id); }

  int Language() const { return language_; }
  int UserLocale() const { return user_locale_; }
  /// The language folder beside the program: "<program folder><language>/".
  std::string LanguageFolder() const;
  /// "<language>/<letter><topic %07d><extension>", relative to the program folder.
  std::string HelpFileName(char letter, StringId topic, const std::string& extension) const;
  /// "<base><language>/<letter><topic %07d><extension>".
  std::string HelpUrl(const std::string& base, char letter, StringId topic, const std::string& extension) const;

  /// Reads the "Translation" texts of `path` into the table; false when the file does not exist or is refused
  /// (see IniFile::Load). Afterwards the preferences that have no stored value yet are written.
  bool LoadTranslation(const std::string& path);
  /// Makes `path` hold every text that differs from the built-in one, and nothing else; a failed write leaves
  /// the old file as it was and gives the system's reason in `reason` (when given).
  bool SaveTranslation(const std::string& path, std::string* reason = nullptr) const;
  /// 646 English, 647 German, 125 the user's default; other ids do nothing and return 0.
  /// Reloads strings and skin defaults and returns 0x80.
  int SetLanguage(StringId command);
  /// Built-in texts and preferences, then the language's translation file, then the stored preferences.
  void LoadDefaults();
  /// Puts the skin groups back to their defaults and the texts back to the language's own.
  void ResetSkin();

  /// Writes preference items to the store; with `all` false only those without a stored value.
  void WritePreferences(bool all);
  /// Reads every stored preference value into the tree.
  void ReadPreferences();

  PrefItem& Preferences() { return prefs_; }
  const PrefItem& Preferences() const { return prefs_; }
  /// The first item with `id` below `group` (depth first), or nullptr.
  PrefItem* FindItem(StringId id, StringId group = pref::kGlobal);
  const PrefItem* FindItem(StringId id, StringId group = pref::kGlobal) const;
  /// A flag, number or colour value; 0 when there is no such item.
  std::int32_t Value(StringId id) const;
  bool Flag(StringId id) const { return Value(id) != 0; }
  void SetValue(StringId id, std::int32_t value);

  /// The skin group of a caption: an application picture group or a page control's group; nullptr if none.
  PrefItem* SkinGroup(StringId caption);
  /// The picture file named for a caption, or an empty text.
  std::string SkinPicture(StringId caption) const;
  /// Stores a skin value; false when the caption has no skin group.
  bool SetSkinPicture(StringId caption, const std::string& path);
  bool SetSkinColour(StringId caption, StringId which, std::int32_t rgb);
  std::int32_t SkinColour(StringId caption, StringId which) const;

  SettingsStore& Store() { return *store_; }

 private:
  void WriteGroup(const PrefItem& group, std::vector<StringId>& path, bool all);
  void ReadGroup(PrefItem& group, std::vector<StringId>& path);

  std::unique_ptr<SettingsStore> store_;
  int user_locale_;
  int language_;
  StringTable strings_;
  PrefItem prefs_;
};

/// The settings of this run. Always present: a first call makes them from the user's store.
GlobalSettings& Settings();
/// Replaces the settings of this run (start-up and tests); returns the previous object.
std::unique_ptr<GlobalSettings> InstallSettings(std::unique_ptr<GlobalSettings> settings);
/// The text of a StringId in the current table.
const std::string& Text(StringId id);

/// Escapes line breaks as "\n" for a one-line file value, and back.
std::string EscapeLineBreaks(const std::string& text);
std::string UnescapeLineBreaks(const std::string& text);

}  // namespace corvex

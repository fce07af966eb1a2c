// Private-profile (INI) files: sections of key=value lines, names compared without regard to case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

/// The largest INI file read. Settings and translations stay far below it; a bigger file is no file of ours,
/// and reading it whole would only stall the start.
inline constexpr std::size_t kMaxIniFileSize = std::size_t{1} << 20;

/// An INI file held in memory. Comments and the order of sections and keys survive a rewrite.
class IniFile {
 public:
  /// Reads `path`; false (and an empty file) when it cannot be read. A file that is there but is refused (no
  /// regular file, larger than kMaxIniFileSize, unreadable) is named with the reason on stderr, once a run.
  bool Load(const std::string& path);
  /// Reads `path` without a word on stderr; when it is there but refused, false with the reason in `reason`
  /// (a missing file leaves `reason` empty).
  bool Load(const std::string& path, std::string* reason);
  /// Parses INI text.
  void Parse(std::string_view text);
  /// Writes the file through a temporary beside it, so a failed write leaves the old file whole; false with the
  /// system's reason in `reason` (when given) when it was not written.
  bool Save(const std::string& path, std::string* reason = nullptr) const;
  std::string Serialize() const;

  /// The value of `key` in `section`, or nothing when either is missing. Blanks around the value are
  /// dropped, and one pair of matching quotes around it is removed.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  /// Sets `key` in `section`, adding the section at the end and the key at the end of its section.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  /// Removes `key` from `section`; true when it was there.
  bool Remove(std::string_view section, std::string_view key);
  /// Removes a whole section; true when it was there.
  bool RemoveSection(std::string_view section);
  bool HasSection(std::string_view section) const;
  /// Names of every section, in file order.
  std::vector<std::string> Sections() const;
  /// Keys of a section, in file order.
  std::vector<std::string> Keys(std::string_view section) const;

 private:
  struct Line {
    std::string key;    // empty for comments and blank lines
    std::string value;  // the raw text after '=' (or the whole line for comments)
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };
  Section* Find(std::string_view name);
  const Section* Find(std::string_view name) const;

  std::vector<std::string> preamble_;  // lines before the first section
  std::vector<Section> sections_;
};

/// Reads one key the way the private-profile calls do: the value, or `fallback` when the file, section or
/// key is missing, cut to at most `size` − 1 characters. Returns the text.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback, std::size_t size);
/// Writes one key, creating the file and the section when needed; false when the file cannot be written, or
/// when it is there but cannot be read (it is not replaced then).
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

/// Compares two names without regard to ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace corvex

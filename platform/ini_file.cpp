/*
 * Holds an INI file as preamble lines plus sections of lines, each either a key with its raw value
 * or raw text kept verbatim. Load fills it via the bounded reader and Parse, and Save writes
 * Serialize's text atomically. Lookups scan in file order without regard to case, and the first
 * match wins, so a duplicate section or key later in the file is never reached. The profile
 * functions load, change and save the whole file on each call.
 */
#include "platform/ini_file.h"

#include <cctype>

#include "platform/file_io.h"

namespace corvex {

// Differing lengths fail before any character is compared; each byte goes through unsigned char so
// tolower never sees a negative value.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}
}  // namespace

bool IniFile::Load(const std::string& path) {
  std::string reason;
  if (Load(path, &reason)) return true;
  if (!reason.empty()) WarnOnce("corvex: ignoring " + path + ": " + reason);
  return false;
}

// Both containers are cleared before reading, so a failed load leaves an empty file rather than
// the previous contents.
bool IniFile::Load(const std::string& path, std::string* reason) {
  preamble_.clear();
  sections_.clear();
  ReadResult read = ReadFileBounded(path, kMaxIniFileSize);
  if (!read.ok) {
    // A missing file yields an empty reason, which the one-argument Load and WriteProfileString
    // treat as "start empty" rather than as an error.
    if (reason) *reason = read.missing ? std::string() : read.reason;
    return false;
  }
  if (reason) reason->clear();
  Parse(read.bytes);
  return true;
}

void IniFile::Parse(std::string_view text) {
  preamble_.clear();
  sections_.clear();
  std::size_t pos = 0;
  // The text is split at each '\n' with a trailing '\r' dropped; the piece after a final '\n' is
  // empty and skipped, so "a\nb\n" gives two lines, not three, and empty text gives none.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = Trim(raw);
    const bool last = end == text.size();
    if (!(last && raw.empty())) {
      if (!line.empty() && line.front() == '[') {
        std::size_t close = line.find(']');
        // "[ Main ] x" gives the name "Main"; anything after ']' is dropped, and a header with no
        // ']' takes the rest of the line as its name.
        std::string_view name = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        sections_.push_back(Section{std::string(Trim(name)), {}});
      } else {
        Line l;
        const std::size_t eq = line.find('=');
        // Only non-comment lines holding '=' become keys; the key is trimmed but the value keeps
        // its blanks so a rewrite keeps the spacing after '='.
        if (!line.empty() && line.front() != ';' && eq != std::string_view::npos) {
          l.key = std::string(Trim(line.substr(0, eq)));
          l.value = std::string(line.substr(eq + 1));
        } else {
          l.value = std::string(raw);
        }
        if (sections_.empty()) {
          preamble_.push_back(std::string(raw));
        } else {
          sections_.back().lines.push_back(std::move(l));
        }
      }
    }
    if (last) break;
    pos = end + 1;
  }
}

// Headers are rebuilt as "[name]" and every line ends in a bare "\n", so CR line ends and text
// after ']' do not survive a save.
std::string IniFile::Serialize() const {
  std::string out;
  for (const std::string& p : preamble_) out += p + "\n";
  for (const Section& s : sections_) {
    out += "[" + s.name + "]\n";
    for (const Line& l : s.lines) {
      out += l.key.empty() ? l.value : l.key + "=" + l.value;
      out += "\n";
    }
  }
  return out;
}

bool IniFile::Save(const std::string& path, std::string* reason) const {
  const WriteResult written = WriteFileAtomically(path, Serialize());
  if (reason) *reason = written.reason;
  return written.ok;
}

IniFile::Section* IniFile::Find(std::string_view name) {
  for (Section& s : sections_) {
    if (EqualsNoCase(s.name, name)) return &s;
  }
  return nullptr;
}

const IniFile::Section* IniFile::Find(std::string_view name) const {
  for (const Section& s : sections_) {
    if (EqualsNoCase(s.name, name)) return &s;
  }
  return nullptr;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (!s) return std::nullopt;
  for (const Line& l : s->lines) {
    if (!l.key.empty() && EqualsNoCase(l.key, key)) {
      std::string_view v = Trim(l.value);
      // `  "a b" ` yields a b; a lone quote or mismatched quotes such as "a' are left as they are.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
      }
      return std::string(v);
    }
  }
  return std::nullopt;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = Find(section);
  if (!s) {
    sections_.push_back(Section{std::string(section), {}});
    s = &sections_.back();
  }
  for (Line& l : s->lines) {
    if (!l.key.empty() && EqualsNoCase(l.key, key)) {
      l.value = std::string(value);
      return;
    }
  }
  // New keys go after the last key of the section, before trailing blank lines.
  std::size_t at = s->lines.size();
  while (at > 0 && s->lines[at - 1].key.empty() && Trim(s->lines[at - 1].value).empty()) --at;
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::string(key), std::string(value)});
}

bool IniFile::Remove(std::string_view section, std::string_view key) {
  Section* s = Find(section);
  if (!s) return false;
  for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
    if (!it->key.empty() && EqualsNoCase(it->key, key)) {
      // Only the first matching key is erased; later duplicates remain.
      s->lines.erase(it);
      return true;
    }
  }
  return false;
}

bool IniFile::RemoveSection(std::string_view section) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    if (EqualsNoCase(it->name, section)) {
      sections_.erase(it);
      return true;
    }
  }
  return false;
}

bool IniFile::HasSection(std::string_view section) const {
  return Find(section) != nullptr;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = Find(section)) {
    for (const Line& l : s->lines) {
      if (!l.key.empty()) keys.push_back(l.key);
    }
  }
  return keys;
}

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback, std::size_t size) {
  IniFile ini;
  std::string value;
  std::optional<std::string> found;
  if (ini.Load(path)) found = ini.Get(section, key);
  value = found ? *found : std::string(fallback);
  // This mirrors a buffer of `size` characters with room for a terminator: size 5 and value
  // "abcdefg" give "abcd", and size 0 gives nothing.
  if (size == 0) return {};
  if (value.size() > size - 1) value.resize(size - 1);
  return value;
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  IniFile ini;
  std::string reason;
  // A missing file starts empty; one that is there but unread would lose its other keys, so it stays as it is.
  if (!ini.Load(path, &reason) && !reason.empty()) {
    WarnOnce("corvex: ignoring " + path + ": " + reason);
    return false;
  }
  ini.Set(section, key, value);
  // Save is called without a reason, so a failed write only shows up as false.
  return ini.Save(path);
}

}  // namespace corvex

// Build-time tool: turns the id<TAB>names<TAB>text lists of built-in texts into a C++ table of texts and a
// header of named ids. A "\n" in a text stands for a line break; trailing blanks are kept. The names column
// holds the constants the code uses for an id (kVarEffectLeft, kCmdApply, pref::kLanguage …), separated by
// blanks when the id plays several roles; it may be empty.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

/// A text as a C string literal's body.
std::string Literal(const std::string& text) {
  std::string literal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      literal += "\\n";
      ++i;
    } else if (c == '\\' || c == '"') {
      literal += '\\';
      literal += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      literal += buf;
    } else {
      literal += static_cast<char>(c);
    }
  }
  return literal;
}

/// Names are constants: a 'k', then a capital, then letters and digits; a lower-case namespace and "::"
/// may come first ("pref::kLanguage").
bool IsConstantName(const std::string& qualified) {
  const std::size_t colons = qualified.find("::");
  std::string name = qualified;
  if (colons != std::string::npos) {
    const std::string space = qualified.substr(0, colons);
    if (space.empty()) return false;
    for (const char c : space) {
      if (!std::islower(static_cast<unsigned char>(c))) return false;
    }
    name = qualified.substr(colons + 2);
  }
  if (name.size() < 2 || name[0] != 'k' || !std::isupper(static_cast<unsigned char>(name[1]))) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  o << text;
  if (!o) std::cerr << "strgen: cannot write " << path << "\n";
  return static_cast<bool>(o);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: strgen STRINGS.tsv [MORE.tsv ...] TEXTS.inc IDS.h\n";
    return 2;
  }
  std::map<int, std::string> texts;
  std::vector<std::pair<int, std::string>> names;  // in the order given
  std::set<std::string> used_names;
  for (int file = 1; file < argc - 2; ++file) {
    std::ifstream in(argv[file], std::ios::binary);
    if (!in) {
      std::cerr << "strgen: cannot read " << argv[file] << "\n";
      return 1;
    }
    std::string line;
    int previous = 0;
    int line_no = 0;
    while (std::getline(in, line)) {
      ++line_no;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      // id<TAB>names<TAB>text, or id<TAB>names for an id the program names but shows no text for.
      const std::size_t tab1 = line.find('\t');
      if (tab1 == std::string::npos) {
        std::cerr << argv[file] << ":" << line_no << ": needs id, names and text separated by tabs\n";
        return 1;
      }
      const std::size_t tab2 = line.find('\t', tab1 + 1);
      const int id = std::stoi(line.substr(0, tab1));
      if (id < 1 || id > 1023 || id <= previous) {
        std::cerr << argv[file] << ":" << line_no << ": id " << id << " out of range or out of order\n";
        return 1;
      }
      previous = id;
      std::istringstream name_list(line.substr(tab1 + 1, tab2 == std::string::npos ? tab2 : tab2 - tab1 - 1));
      std::string name;
      int named = 0;
      while (name_list >> name) {
        if (!IsConstantName(name)) {
          std::cerr << argv[file] << ":" << line_no << ": \"" << name << "\" is not a constant name ([ns::]kName)\n";
          return 1;
        }
        if (!used_names.insert(name).second) {
          std::cerr << argv[file] << ":" << line_no << ": the name " << name << " is given twice\n";
          return 1;
        }
        names.emplace_back(id, name);
        ++named;
      }
      if (tab2 == std::string::npos) {
        if (named == 0) {
          std::cerr << argv[file] << ":" << line_no << ": a row without a text must name its id\n";
          return 1;
        }
        continue;
      }
      if (!texts.emplace(id, Literal(line.substr(tab2 + 1))).second) {
        std::cerr << argv[file] << ":" << line_no << ": id " << id << " is given twice\n";
        return 1;
      }
    }
  }
  std::string table = "// Generated from the built-in text lists; do not edit.\n";
  for (const auto& [id, literal] : texts) table += "{" + std::to_string(id) + ", \"" + literal + "\"},\n";
  // One block per namespace, each in the order of the table.
  std::map<std::string, std::string> blocks;
  for (const auto& [id, qualified] : names) {
    const std::size_t colons = qualified.find("::");
    const std::string space = colons == std::string::npos ? "" : qualified.substr(0, colons);
    const std::string name = colons == std::string::npos ? qualified : qualified.substr(colons + 2);
    blocks[space] += "inline constexpr int " + name + " = " + std::to_string(id) + ";\n";
  }
  std::string ids =
      "// Generated from the built-in text lists; do not edit. Every id the code names: variables, effect\n"
      "// types, commands, settings, controls and texts are all ids of the one text table.\n"
      "#pragma once\n\nnamespace corvex {\n\n" +
      blocks[""];
  for (const auto& [space, block] : blocks) {
    if (!space.empty()) ids += "\nnamespace " + space + " {\n" + block + "}  // namespace " + space + "\n";
  }
  ids += "\n}  // namespace corvex\n";
  if (!Write(argv[argc - 2], table) || !Write(argv[argc - 1], ids)) return 1;
  std::cout << "strgen: " << texts.size() << " texts, " << names.size() << " named ids\n";
  return 0;
}

// Build-time tool: turns the id<TAB>name<TAB>text lists of built-in texts into a C++ table of texts and a
// header of named ids. A "\n" in a text stands for a line break; trailing blanks are kept. The name column
// holds the constant the code uses for an id (kVarEffectLeft, kCmdApply, …); it may be empty.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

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

/// Names are constants: a 'k', then a capital, then letters and digits.
bool IsConstantName(const std::string& name) {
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
  std::map<int, std::string> names;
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
      const std::size_t tab1 = line.find('\t');
      const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
      if (tab2 == std::string::npos) {
        std::cerr << argv[file] << ":" << line_no << ": needs id, name and text separated by tabs\n";
        return 1;
      }
      const int id = std::stoi(line.substr(0, tab1));
      if (id < 1 || id > 1023 || id <= previous) {
        std::cerr << argv[file] << ":" << line_no << ": id " << id << " out of range or out of order\n";
        return 1;
      }
      previous = id;
      const std::string name = line.substr(tab1 + 1, tab2 - tab1 - 1);
      if (!name.empty()) {
        if (!IsConstantName(name)) {
          std::cerr << argv[file] << ":" << line_no << ": \"" << name << "\" is not a constant name (kName)\n";
          return 1;
        }
        if (!used_names.insert(name).second) {
          std::cerr << argv[file] << ":" << line_no << ": the name " << name << " is given twice\n";
          return 1;
        }
        names[id] = name;
      }
      if (!texts.emplace(id, Literal(line.substr(tab2 + 1))).second) {
        std::cerr << argv[file] << ":" << line_no << ": id " << id << " is given twice\n";
        return 1;
      }
    }
  }
  std::string table = "// Generated from the built-in text lists; do not edit.\n";
  for (const auto& [id, literal] : texts) table += "{" + std::to_string(id) + ", \"" + literal + "\"},\n";
  std::string ids =
      "// Generated from the built-in text lists; do not edit. Every id the code names: variables, effect\n"
      "// types, commands, settings, controls and texts are all ids of the one text table.\n"
      "#pragma once\n\nnamespace corvex {\n\n";
  for (const auto& [id, name] : names) ids += "inline constexpr int " + name + " = " + std::to_string(id) + ";\n";
  ids += "\n}  // namespace corvex\n";
  if (!Write(argv[argc - 2], table) || !Write(argv[argc - 1], ids)) return 1;
  std::cout << "strgen: " << texts.size() << " texts, " << names.size() << " named ids\n";
  return 0;
}

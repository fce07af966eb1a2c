// Build-time tool: turns the id<TAB>text list of built-in texts into a C++ table.
// A "\n" in a text stands for a line break; trailing blanks are kept.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: strgen STRINGS.tsv [MORE.tsv ...] OUTPUT.inc\n";
    return 2;
  }
  std::map<int, std::string> texts;
  for (int file = 1; file < argc - 1; ++file) {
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
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      std::cerr << "strgen: line " << line_no << " has no tab\n";
      return 1;
    }
    const int id = std::stoi(line.substr(0, tab));
    if (id < 1 || id > 1023 || id <= previous) {
      std::cerr << "strgen: line " << line_no << ": id " << id << " out of range or out of order\n";
      return 1;
    }
    previous = id;
    const std::string text = line.substr(tab + 1);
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
    if (!texts.emplace(id, literal).second) {
      std::cerr << "strgen: id " << id << " is given twice\n";
      return 1;
    }
  }
  }
  std::string out = "// Generated from the built-in text lists; do not edit.\n";
  for (const auto& [id, literal] : texts) out += "{" + std::to_string(id) + ", \"" + literal + "\"},\n";
  const int count = static_cast<int>(texts.size());
  std::ofstream o(argv[argc - 1], std::ios::binary | std::ios::trunc);
  o << out;
  if (!o) {
    std::cerr << "strgen: cannot write " << argv[argc - 1] << "\n";
    return 1;
  }
  std::cout << "strgen: " << count << " texts\n";
  return 0;
}

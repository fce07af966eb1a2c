/*
 * Creates a unique folder with mkdtemp and removes it, with all its contents, in the destructor;
 * removal errors are ignored. The file helpers take full paths, usually made with Path.
 */
#include "tests/support/temp_folder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvex::test {

TempFolder::TempFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "corvex_test_XXXXXX").string();
  // mkdtemp replaces the X characters of tmpl in place, so on success tmpl holds the name of the
  // folder it created.
  root_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string("/tmp/corvex_test_fallback");
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::string TempFolder::WriteFile(const std::string& path, const std::string& text) const {
  // Parent folders are made first, because ofstream does not create them.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return path;
}

std::string TempFolder::ReadFile(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace corvex::test

// A temporary folder for one test, removed with everything in it at the end; with small file helpers.
#pragma once

#include <string>

namespace corvex::test {

/// A fresh folder under the system's temporary folder.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  /// The folder itself, without a trailing '/'.
  const std::string& Root() const { return root_; }
  /// A path inside the folder.
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  /// Writes a text file (folders are made as needed) and returns its path.
  std::string WriteFile(const std::string& path, const std::string& text) const;
  /// The whole content of a file; empty when it cannot be read.
  std::string ReadFile(const std::string& path) const;

 private:
  std::string root_;
};

}  // namespace corvex::test

// A fresh folder for one test under the system's temporary folder, removed with all it
// holds (read-only entries included) when the test ends.
#pragma once

#include <string>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's own name, without a trailing separator.
  const std::string& path() const { return path_; }
  // A name inside the folder, joined with the system's separator.
  std::string name(const std::string& relative) const;
  // The same, joined with the backslash the module uses for names it builds.
  std::string moduleName(const std::string& relative) const { return path_ + "\\" + relative; }

  // Writes a file through the standard library (independent of the code under test).
  void writeFile(const std::string& relative, const std::string& contents) const;
  // The contents of a file, or "<missing>".
  std::string readFile(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::string path_;
};

// Returns to the current folder of its construction when it goes out of scope; given a
// folder, it also changes into it. Declared after the TempFolder it enters, it leaves
// that folder before the folder is removed.
class FolderGuard {
 public:
  FolderGuard();
  explicit FolderGuard(const std::string& folder);
  ~FolderGuard();
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;

  // The folder it returns to was known, and the one given (if any) entered.
  bool ok() const { return saved_ && entered_; }

 private:
  std::string previous_;
  bool saved_ = false;
  bool entered_ = true;
};

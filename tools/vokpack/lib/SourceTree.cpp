// Walks the paths given to the writer. Host details (mode bits, nanosecond times,
// birth times) come from stat; the walk itself from std::filesystem.
#include "SourceTree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "TimeStamps.h"

namespace vokpack {

namespace fs = std::filesystem;

namespace {

struct HostInfo {
  bool folder = false;
  bool regular = false;
  uint64_t size = 0;
  bool writable = true;
  TimeValue modified, created, accessed;
};

bool statPath(const std::string& path, HostInfo& info) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  info.folder = S_ISDIR(st.st_mode);
  info.regular = S_ISREG(st.st_mode);
  info.size = uint64_t(st.st_size);
  info.writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
#ifdef _WIN32
  info.modified = storedTimeOf(st.st_mtime, 0);
  info.accessed = storedTimeOf(st.st_atime, 0);
#else
  info.modified = storedTimeOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  info.accessed = storedTimeOf(st.st_atim.tv_sec, st.st_atim.tv_nsec);
#endif
#if defined(STATX_BTIME) && !defined(_WIN32)
  struct statx sx {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
    info.created = storedTimeOf(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
#endif
  return true;
}

class Collector {
 public:
  Collector(const CollectOptions& options, std::vector<Entry>& entries, std::vector<std::string>& warnings)
      : options_(options), entries_(entries), warnings_(warnings) {}

  WriterError addPath(std::string path) {
    // "dir/" names the folder itself, as "dir" does; "dir/." names its contents.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    const fs::path p(path);
    const std::string last = p.filename().string();
    HostInfo info;
    if (!statPath(path, info)) return WriterError::io("cannot read " + path);
    if (last.empty() || last == "." || last == "..") {
      if (!info.folder) return WriterError::usage("not a folder: " + path);
      return addContents(path, "");
    }
    return addItem(path, last, info);
  }

 private:
  bool excluded(const std::string& name) const {
    const std::string base = fs::path(name).filename().string();
    for (const std::string& pattern : options_.excludes)
      if (wildcardMatch(pattern.c_str(), name.c_str()) || wildcardMatch(pattern.c_str(), base.c_str())) return true;
    return false;
  }

  WriterError addItem(const std::string& path, const std::string& name, const HostInfo& info) {
    if (excluded(name)) return {};
    if (!names_.insert(name).second) return WriterError::usage("two entries would be named " + name);
    if (!info.folder && !info.regular) {
      warnings_.push_back("left out (not a regular file or folder): " + path);
      return {};
    }
    Entry e;
    e.name = name;
    e.sourcePath = path;
    e.folder = info.folder;
    e.modified = info.modified;
    e.created = info.created;
    e.accessed = info.accessed;
    if (info.folder) {
      // Read-only is left off folders: on extraction it would forbid creating their contents.
      e.attributes = kAttributeFolder;
      entries_.push_back(e);
      return addContents(path, name + "/");
    }
    e.attributes = kAttributeArchive | (info.writable ? 0 : kAttributeReadOnly);
    e.size = info.size;
    e.data = fileSource(path);
    entries_.push_back(e);
    return {};
  }

  WriterError addContents(const std::string& folder, const std::string& prefix) {
    std::error_code ec;
    std::vector<fs::path> children;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
    if (ec) return WriterError::io("cannot list " + folder + ": " + ec.message());
    std::sort(children.begin(), children.end());
    for (const fs::path& child : children) {
      const std::string path = child.string();
      if (fs::is_symlink(fs::symlink_status(child, ec)) && fs::is_directory(child, ec)) {
        warnings_.push_back("left out (link to a folder): " + path);
        continue;
      }
      HostInfo info;
      if (!statPath(path, info)) {
        warnings_.push_back("left out (cannot read it, or a broken link): " + path);
        continue;
      }
      if (WriterError e = addItem(path, prefix + child.filename().string(), info)) return e;
    }
    return {};
  }

  const CollectOptions& options_;
  std::vector<Entry>& entries_;
  std::vector<std::string>& warnings_;
  std::set<std::string> names_;
};

}  // namespace

bool wildcardMatch(const char* pattern, const char* text) {
  for (;; ++pattern, ++text) {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (!*pattern) return true;
      for (; *text; ++text)
        if (wildcardMatch(pattern, text)) return true;
      return false;
    }
    if (!*text) return !*pattern;
    if (*pattern != '?' && *pattern != *text) return false;
  }
}

WriterError collectEntries(const std::vector<std::string>& paths, const CollectOptions& options,
                           std::vector<Entry>& entries, std::vector<std::string>& warnings) {
  int64_t epoch = 0;
  bool valid = false;
  if (sourceDateEpoch(&epoch, &valid) && !valid)
    return WriterError::usage("SOURCE_DATE_EPOCH must be a whole number of seconds since 1970");
  Collector collector(options, entries, warnings);
  for (const std::string& path : paths)
    if (WriterError e = collector.addPath(path)) return e;
  return {};
}

}  // namespace vokpack

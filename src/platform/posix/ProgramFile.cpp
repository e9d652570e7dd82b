// Recognising programs among the files a script names.
#include "platform/posix/ProgramFile.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/PosixCommon.h"

namespace plat {
namespace posix {

namespace {

bool beginsLikeProgram(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  unsigned char head[4] = {};
  const ssize_t got = read(fd, head, sizeof head);
  close(fd);
  if (got >= 2 && head[0] == '#' && head[1] == '!') return true;
  return got == 4 && memcmp(head, "\x7f" "ELF", 4) == 0;
}

}  // namespace

bool runnableProgram(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (access(path, X_OK) == 0) return true;
  if (!beginsLikeProgram(path)) return false;
  const mode_t readers = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  const mode_t execute = (readers & S_IRUSR ? S_IXUSR : 0) | (readers & S_IRGRP ? S_IXGRP : 0) |
                         (readers & S_IROTH ? S_IXOTH : 0);
  return chmod(path, (st.st_mode & kPermissionBits) | execute) == 0 && access(path, X_OK) == 0;
}

}  // namespace posix
}  // namespace plat

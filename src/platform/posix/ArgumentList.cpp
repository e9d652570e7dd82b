// Splitting a parameter text into words: a blank or tab outside double quotes ends a word,
// a double quote toggles the grouping and is dropped, and two double quotes inside a group
// stand for one literal quote.
#include "platform/posix/ArgumentList.h"

#include <stdlib.h>
#include <string.h>

namespace plat {
namespace posix {

ArgumentList::~ArgumentList() {
  for (size_t i = 0; i < count_; i++) free(argv_[i]);
  free(argv_);
}

bool ArgumentList::add(const char* text, size_t length) {
  if (count_ + 2 > capacity_) {
    size_t grown = capacity_ * 2 + 8;
    char** bigger = static_cast<char**>(realloc(argv_, grown * sizeof(char*)));
    if (bigger == nullptr) return false;
    argv_ = bigger;
    capacity_ = grown;
  }
  char* copy = static_cast<char*>(malloc(length + 1));
  if (copy == nullptr) return false;
  memcpy(copy, text, length);
  copy[length] = 0;
  argv_[count_++] = copy;
  argv_[count_] = nullptr;
  return true;
}

bool ArgumentList::push(const char* word) { return add(word, strlen(word)); }

bool ArgumentList::build(const char* program, const char* parameters) {
  if (!add(program, strlen(program))) return false;
  if (parameters == nullptr) return true;
  const size_t size = strlen(parameters);
  char* word = static_cast<char*>(malloc(size + 1));
  if (word == nullptr) return false;
  bool ok = true;
  const char* p = parameters;
  while (ok && *p != 0) {
    while (*p == ' ' || *p == '\t') p++;
    if (*p == 0) break;
    size_t n = 0;
    bool quoted = false;
    for (; *p != 0 && (quoted || (*p != ' ' && *p != '\t')); p++) {
      if (*p != '"') {
        word[n++] = *p;
      } else if (quoted && p[1] == '"') {
        word[n++] = '"';
        p++;
      } else {
        quoted = !quoted;
      }
    }
    ok = add(word, n);
  }
  free(word);
  return ok;
}

}  // namespace posix
}  // namespace plat

// The switches of the command line beyond the silent switch: the destination (/d=PATH,
// and -d PATH on POSIX systems) and the message log (/log=FILE). They are read from
// commandTail, which is passed on to setup programs unchanged.
#pragma once

#include <stddef.h>

// Reads the words of the switch part: blanks outside double quotes separate words, a
// double quote groups and is dropped. Words longer than the buffer are cut.
class SwitchWords {
 public:
  explicit SwitchWords(const char* tail) : next_(tail) {}
  // The next word into word (size bytes); false at the end.
  bool next(char* word, size_t size);

 private:
  const char* next_;
};

// Sets SfxSettings().commandDestination and logFile from the switch part; the last
// switch of each kind wins. "/d=" and "/log=" take any letter case, and their value may
// be quoted: /d="C:\Program Files\App" or "/d=C:\Program Files\App".
void ScanCommandSwitches(const char* tail);

// True when one word of the switch part is exactly word ("--help").
bool HasSwitchWord(const char* tail, const char* word);

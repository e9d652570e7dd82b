// Reading arguments from files.
#include "ArgumentFile.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace vokpack {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits one line; false for an unclosed quote.
bool splitLine(const std::string& line, std::vector<std::string>& out) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
      const char c = line[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        word += line[++i];
      } else {
        word += c;
      }
    }
    if (quoted) return false;
    out.push_back(word);
  }
  return true;
}

WriterError readText(const std::string& name, std::string& text) {
  FILE* in = fopen(name.c_str(), "rb");
  if (!in) return WriterError::io("cannot open the argument file " + name + ": " + strerror(errno));
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  const bool failed = ferror(in) != 0;
  fclose(in);
  if (failed) return WriterError::io("cannot read the argument file " + name);
  return {};
}

}  // namespace

WriterError argumentsOfText(const std::string& text, const std::string& name, std::vector<std::string>& out) {
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte-order mark some editors write
  for (int number = 1;; ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] != '#' && !splitLine(line, out))
      return WriterError::usage(name + ":" + std::to_string(number) + ": a quote is not closed");
    start = end + 1;
    if (end == text.size()) break;
  }
  return {};
}

bool isArgumentFile(const char* arg) { return arg[0] == '@' && arg[1] != 0; }

WriterError readArgumentFile(const std::string& name, std::vector<std::string>& out) {
  std::string text;
  if (WriterError e = readText(name, text)) return e;
  return argumentsOfText(text, name, out);
}

}  // namespace vokpack

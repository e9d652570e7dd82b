// vokpack @FILE: command-line arguments kept in a file, so that an installer's whole
// recipe can live beside its script and texts.
//
// Each line holds one argument, or an option and its value, split at blanks; double
// quotes keep blanks inside an argument (\" and \\ stand for a quote and a backslash
// there). Blank lines and lines starting with # are skipped. Arguments read from a file
// are taken as they are: an "@" in them does not read another file.
#pragma once

#include <string>
#include <vector>

#include "WriterError.h"

namespace vokpack {

// The arguments of a file's text; an unclosed quote is refused, naming the line.
WriterError argumentsOfText(const std::string& text, const std::string& name, std::vector<std::string>& out);

// "@FILE" (with a name after the "@") stands for the arguments in FILE.
bool isArgumentFile(const char* arg);

// Appends the arguments of the file name to out.
WriterError readArgumentFile(const std::string& name, std::vector<std::string>& out);

}  // namespace vokpack

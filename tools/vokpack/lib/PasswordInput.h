// Where vokpack takes a password from: a question on the terminal that does not echo
// what is typed (asked twice), the first line of a file, or an environment variable.
// The checks of the password itself are checkPassword's (Encryption.h).
#pragma once

#include <string>

#include "WriterError.h"

namespace vokpack {

// Asks on the controlling terminal (/dev/tty), never on standard input, so that piped
// input cannot answer by accident. Fails when there is no terminal.
WriterError askPassword(std::string& password);
// The file's first line without its line end.
WriterError passwordFromFile(const std::string& path, std::string& password);
WriterError passwordFromEnvironment(const std::string& name, std::string& password);

// Overwrites a string's bytes before it is dropped.
void wipeString(std::string& text);

}  // namespace vokpack

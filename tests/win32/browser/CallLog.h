// The stand-in browser's record for the dialog tests: one line per call made on it (and
// per call it makes on its site or its event sinks), "<ms since the library was loaded>
// #<control> <call> -> <result>", where <control> counts the controls the process made
// from 1 (0 for lines of no control),
// appended to calls.log in the folder named by VOK_BROWSER_DIR; each document it is given
// is kept beside it as document-<n>.html, byte for byte. Nothing is written without
// VOK_BROWSER_DIR.
#pragma once

#include <windows.h>
#include <olectl.h>

#include <string>

void LogCall(int control, const char* format, ...) __attribute__((format(printf, 2, 3)));

// "S_OK", "E_NOTIMPL", ... or the value in hexadecimal.
const char* ResultName(HRESULT result);

// A wide text as UTF-8 ("(null)" for none).
std::string Utf8(const wchar_t* text);

// Keeps a document's bytes as the next document-<n>.html; returns n.
int SaveDocument(const char* bytes, size_t size);

// VOK_BROWSER_DOCUMENT=never: no page of any control ever completes, so there is never a
// document to load; never:N: only those of control N.
bool DocumentNeverCompletes(int control);

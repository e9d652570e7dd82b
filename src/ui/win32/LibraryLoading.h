// Loading of system libraries with the protection against planted libraries that a
// program started from a download folder must have.
#pragma once

#include <windows.h>

// Restricts the search path of libraries loaded by name to the system folder, where the
// system supports it. Call before anything loads a library.
void HardenLibraryLoading();

// Where the hardening finds the system's calls: kernel32's exports in the module; tests
// play older systems by hiding some of them (null for a call the system lacks).
typedef FARPROC (*KernelLookup)(const char* name);
void HardenLibraryLoading(KernelLookup lookup);

// Loads a library from the system folder by its full path; null when absent.
HMODULE LoadSystemLibrary(const char* name);

// An exported function of a loaded library as a typed pointer; null when absent.
template <typename Fn>
Fn LookUpFunction(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

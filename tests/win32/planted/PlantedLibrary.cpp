// A library that does nothing: the library-loading test plants copies of it in the current
// folder and checks that loading by bare name never finds them there.
#include <windows.h>

extern "C" __declspec(dllexport) int PlantedMarker() { return 42; }

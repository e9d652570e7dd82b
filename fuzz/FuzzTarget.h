// The entry every target defines (libFuzzer's name for it). Built with libFuzzer it is
// driven by the fuzzer; in a plain build FuzzReplay.cpp calls it once per saved input.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Placeholder until the LZ decoder is written: compressed entries decode to nothing.
#include "unpack/LzDecoder.h"

LzDecoder::LzDecoder(PackedStream& stream) : stream_(stream) {}
LzDecoder::~LzDecoder() {}
void LzDecoder::init(uint32_t) {}
void LzDecoder::decompress(int, bool) {}

// Where the PPM model joins the decoder (the filter stage lives in FilterQueue.cpp). Until
// it does, a stream that starts a PPM block stops decoding at that point, the way any
// damaged stream does: what was decoded before is flushed and the CRC check reports the
// file. Each function below is the one place its stage plugs in.
#include "unpack/LzDecoder.h"

// PPM block header (readTableBlock saw the PPM flag; the header starts at the current,
// byte-aligned position). Builds or keeps the model; false fails the block.
bool LzDecoder::startPpmBlock() { return false; }

// The model's next byte, or -1 when it fails.
int32_t LzDecoder::ppmDecodeChar() { return -1; }

// Filter definition read through the model (escape code 3).
bool LzDecoder::readFilterFromPpm() { return false; }

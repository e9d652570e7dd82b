// Placeholder until DiskFile is written.
#include "extract/DiskFile.h"
DiskFile::~DiskFile() {}
bool DiskFile::closeEverything() { return true; }

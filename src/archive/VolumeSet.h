// The size of a whole volume set, for the progress of its extraction. The first volume
// does not tell it: its main block says only that it is the first of a set, and its
// entries give packed sizes of their parts in this volume (a split file's unpacked size
// is the whole file's, but which volumes hold how much of it is written nowhere). So the
// set is measured from the volume files next to the first: it is known when every volume
// up to the one whose end block says that none follows is there.
#pragma once

#include "base/Types.h"

struct VolumeSetSize {
  bool known = false;
  int64_t bytes = 0;  // all volumes together, when known
};

// Follows the volume names from the first volume (named as the module names the next
// volume: its naming, and once the old naming) and sums the sizes of those present. Reads
// only the last bytes of the last present volume, asks nothing and reports nothing. A set
// whose last present volume does not end in a plain end block (the next one is missing,
// the headers are encrypted, the end is damaged) is not known.
VolumeSetSize MeasureVolumeSet(const char* firstName, bool newNaming);

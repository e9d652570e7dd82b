// Replays saved inputs through a fuzz target without libFuzzer: every file named on the
// command line, and every file directly inside a folder named there (no recursion, links
// are not followed). Fails when it ran nothing, so a missing corpus cannot pass unseen.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "platform/Platform.h"

namespace {

bool readAll(const std::string& name, std::vector<uint8_t>& bytes) {
  FILE* f = fopen(name.c_str(), "rb");
  if (f == nullptr) return false;
  bytes.clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  fclose(f);
  return true;
}

// Files directly inside a folder, through the module's own folder scan, sorted.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  plat::FindData found;
  const std::string mask = folder + "/*";
  const plat::FindHandle scan = plat::findFirst(mask.c_str(), nullptr, &found);
  if (scan == plat::kInvalidFind) return names;
  do {
    if ((found.attributes & 0x10) != 0 || found.name[0] == '.') continue;
    names.push_back(folder + "/" + found.name);
  } while (plat::findNext(scan, &found));
  plat::findClose(scan);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  size_t ran = 0;
  std::vector<uint8_t> bytes;
  for (int i = 1; i < argc; i++) {
    const uint32_t attributes = plat::getAttributes(argv[i], nullptr);
    if (attributes == plat::kNoAttributes) {
      fprintf(stderr, "missing %s\n", argv[i]);
      return 1;
    }
    std::vector<std::string> inputs;
    if (attributes & 0x10) inputs = filesIn(argv[i]);
    else inputs.push_back(argv[i]);
    for (const std::string& name : inputs) {
      if (!readAll(name, bytes)) {
        fprintf(stderr, "cannot read %s\n", name.c_str());
        return 1;
      }
      fprintf(stderr, "replay %s (%zu bytes)\n", name.c_str(), bytes.size());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ran++;
    }
  }
  fprintf(stderr, "replayed %zu inputs\n", ran);
  return ran > 0 ? 0 : 1;
}

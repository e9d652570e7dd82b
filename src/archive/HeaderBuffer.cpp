#include "archive/HeaderBuffer.h"

#include <string.h>

#include "crypt/ArchiveCipher.h"
#include "crypt/Crc32.h"
#include "fsys/DiskFile.h"

int32_t HeaderBuffer::Fill(int32_t n) {
  if (n <= 0) return 0;
  size_t oldSize = data.size();
  if (cipher_ == nullptr) {
    data.resize(oldSize + n);
    int32_t got = file_.readSome(data.data() + oldSize, static_cast<uint32_t>(n));
    if (got < 0) got = 0;
    data.resize(oldSize + got);
    filled += got;
    return got;
  }
  int32_t need = n - (static_cast<int32_t>(oldSize) - filled);
  if (need <= 0) {
    filled += n;
    return n;
  }
  int32_t rounded = (need + 15) & ~15;
  data.resize(oldSize + rounded);
  int32_t got = file_.readSome(data.data() + oldSize, static_cast<uint32_t>(rounded));
  if (got < 0) got = 0;
  data.resize(oldSize + got);
  cipher_->decryptBlocks(data.data() + oldSize, static_cast<size_t>(got));
  if (got == 0) return 0;
  filled += n;
  return n;
}

uint8_t HeaderBuffer::GetByte() {
  uint8_t b = 0;
  if (readPos >= 0 && static_cast<size_t>(readPos) < data.size()) b = data.data()[readPos];
  readPos++;
  return b;
}

uint16_t HeaderBuffer::Get16() {
  uint16_t lo = GetByte();
  return static_cast<uint16_t>(lo | (GetByte() << 8));
}

uint32_t HeaderBuffer::Get32() {
  uint32_t lo = Get16();
  return lo | (static_cast<uint32_t>(Get16()) << 16);
}

void HeaderBuffer::GetBytes(void* dest, int32_t n) {
  uint8_t* out = static_cast<uint8_t*>(dest);
  for (int32_t i = 0; i < n; i++) out[i] = GetByte();
}

uint32_t HeaderBuffer::HeaderCrc(bool uptoReadPos) const {
  if (filled <= 2) return 0xFFFFFFFFu;
  int32_t end = uptoReadPos ? readPos : filled;
  if (end > static_cast<int32_t>(data.size())) end = static_cast<int32_t>(data.size());
  if (end <= 2) return 0xFFFFFFFFu;
  return UpdateCrc(0xFFFFFFFFu, data.data() + 2, static_cast<size_t>(end - 2));
}

// Installer layout: where the module finds the archive and the text block.
#include <gtest/gtest.h>

#include "BlockBuilder.h"
#include "InstallerGlue.h"

using namespace vokpack;

namespace {

Bytes withSignatureAt(size_t offset, size_t total) {
  Bytes file(total, 'M');
  const Bytes sig = signatureBytes();
  std::copy(sig.begin(), sig.end(), file.begin() + offset);
  return file;
}

}  // namespace

TEST(InstallerGlue, SignatureSearchWindow) {
  struct Case {
    size_t offset;
    bool found;
  };
  const Case cases[] = {{0, true}, {3, false}, {6, false}, {7, true}, {524272, true}, {524273, false}};
  for (const Case& c : cases) {
    const std::optional<size_t> found = findSignatureLikeReader(withSignatureAt(c.offset, 524300));
    EXPECT_EQ(found.has_value(), c.found) << c.offset;
    if (c.found && found) {
      EXPECT_EQ(*found, c.offset);
    }
  }
}

TEST(InstallerGlue, ModuleSizesOutsideTheWindowAreRefused) {
  struct Case {
    size_t moduleSize;
    bool accepted;
  };
  const Case cases[] = {{0, true}, {1, false}, {6, false}, {7, true}, {524272, true}, {524273, false}};
  for (const Case& c : cases) {
    Bytes prefix;
    const WriterError e = installerPrefix(Bytes(c.moduleSize, 'M'), std::nullopt, prefix);
    EXPECT_EQ(!e, c.accepted) << c.moduleSize;
    if (e) {
      EXPECT_EQ(e.kind, WriterError::kUsage);
      EXPECT_NE(e.message.find("offset"), std::string::npos) << e.message;
    }
  }
  // The text block counts: a module that fits alone may not fit with it. The refusal
  // names each part's size.
  Bytes prefix;
  EXPECT_TRUE(installerPrefix(Bytes(524272 - 100, 'M'), Bytes(200, 't'), prefix));
  const WriterError e = installerPrefix(Bytes(523000, 'M'), Bytes(2000, 't'), prefix,
                                        "the icon 300000 bytes, the side picture 27000 bytes");
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message,
            "the archive would start at offset 525017, beyond offset 524272 where the module stops looking: the "
            "module is 523000 bytes (with the icon 300000 bytes, the side picture 27000 bytes), the text block "
            "2017 bytes");
}

TEST(InstallerGlue, ModuleHoldingTheSignatureIsRefused) {
  Bytes module(4000, 'M');
  const Bytes sig = signatureBytes();
  std::copy(sig.begin(), sig.end(), module.begin() + 1000);
  Bytes prefix;
  EXPECT_EQ(installerPrefix(module, std::nullopt, prefix).kind, WriterError::kUsage);
  // Within the first seven bytes the reader never sees it: harmless.
  std::fill(module.begin(), module.end(), 'M');
  std::copy(sig.begin(), sig.begin() + 6, module.begin() + 1);
  EXPECT_FALSE(installerPrefix(module, std::nullopt, prefix));
}

TEST(InstallerGlue, TextBlockGetsItsMarkerAndEnd) {
  Bytes prefix;
  ASSERT_FALSE(installerPrefix(Bytes(100, 'M'), bytesOf("0a1b2c3d=\"Weiter\"\n"), prefix));
  const std::string tail(prefix.begin() + 100, prefix.end());
  EXPECT_EQ(tail, std::string("***messages***\r\n0a1b2c3d=\"Weiter\"\n") + '\0');

  ASSERT_FALSE(installerPrefix(Bytes(100, 'M'), bytesOf("***messages***\nx=\"y\""), prefix));
  EXPECT_EQ(std::string(prefix.begin() + 100, prefix.end()), std::string("***messages***\nx=\"y\"") + '\0');
}

TEST(InstallerGlue, TextBlocksTheModuleCannotUseAreRefused) {
  Bytes prefix;
  Bytes zeroInside = bytesOf("a=\"b\"");
  zeroInside.push_back(0);
  EXPECT_EQ(installerPrefix(Bytes(100, 'M'), zeroInside, prefix).kind, WriterError::kUsage);
  EXPECT_EQ(installerPrefix(Bytes(100, 'M'), Bytes(kTextsLimit, 't'), prefix).kind, WriterError::kUsage);

  Bytes markedModule = bytesOf("code ***messages** code");
  markedModule.resize(100, 'M');
  EXPECT_EQ(installerPrefix(markedModule, bytesOf("a"), prefix).kind, WriterError::kUsage);
  EXPECT_FALSE(installerPrefix(markedModule, std::nullopt, prefix));

  EXPECT_EQ(installerPrefix(Bytes(kLastTextsOffset + 1, 'M'), bytesOf("a"), prefix).kind, WriterError::kUsage);
}

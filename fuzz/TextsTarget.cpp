// Target: the texts an installer carries besides its files: the block of translated texts
// in front of the archive (decoded, then every message and dialog text looked up in it,
// the scale and direction entries read, and a translated message used as the format of a
// message line, as the module uses it once it matches the English conversions) and the
// archive comment as the start text is rendered (HTML or plain text to readable text with
// and without bold marks, plain text to HTML, the browser's document).
//
// Input: byte 0 = flags (bit 0: the document as UTF-8); a 16-bit length of the text
// block; the block; the comment (up to its first zero byte).
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "base/Types.h"
#include "ui/HtmlDocument.h"
#include "ui/HtmlMarkup.h"
#include "ui/HtmlToPlainText.h"
#include "ui/ShownText.h"
#include "ui/Text.h"
#include "ui/TextOverrides.h"

namespace {

const char* const kDialogs[] = {"STARTDLG", "LICENSEDLG", "GETPASSWORD1", "ASKNEXTVOL", "REPLACEFILEDLG",
                                "RENAMEDLG", "LTR"};

void formatShown(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatShown(out, size, format, args);
  va_end(args);
}

// A message with its translation as the format and a hostile name: every message of the
// table takes at most one name, and a translation that asks for other arguments is not
// used.
void formatMessage(const char* english, const char* translated) {
  if (!SameConversions(english, translated)) return;
  char line[kNameSize];
  formatShown(line, sizeof line, translated, "n\x1b\xc2\x9bme\n");
}

void lookUpTexts() {
  for (int id = 0; id < 1200; id++) {
    const char* text = BuiltinText(static_cast<TextId>(id));
    if (text[0] == 0) continue;
    char translated[256];
    TranslateText(text, translated, sizeof translated, nullptr, kKindString);
    formatMessage(text, translated);
  }
  char out[kNameSize];
  for (const char* dialog : kDialogs) {
    DialogText(dialog, "&Install", out, sizeof out);
    DialogScaleOf(dialog);
  }
  OverridesAskForRightToLeft();
}

void freeText(char* text) { free(text); }

void renderComment(const char* comment, bool utf8) {
  freeText(HtmlToPlainText(comment));
  freeText(HtmlToMarkedText(comment));
  freeText(DisplayTextOf(comment));
  freeText(MarkedDisplayTextOf(comment));
  if (!LooksLikeHtml(comment)) {
    const size_t work = HtmlWorkSize(strlen(comment));
    if (work != SIZE_MAX && work < (64u << 20)) {
      char* buffer = static_cast<char*>(malloc(work));
      if (buffer != nullptr) {
        memcpy(buffer, comment, strlen(comment) + 1);
        PlainTextToHtml(buffer, work);
        free(buffer);
      }
    }
  }
  HtmlDocumentBytes document;
  if (BuildHtmlDocument(comment, utf8, &document)) free(document.data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t flags = in.byte();
  size_t blockSize, commentSize;
  const uint8_t* block = in.take(in.u16(), &blockSize);
  const uint8_t* rest = in.rest(&commentSize);
  SetTextOverrides(reinterpret_cast<const char*>(block), blockSize);
  lookUpTexts();
  ClearTextOverrides();
  const std::string comment(reinterpret_cast<const char*>(rest), commentSize);
  renderComment(comment.c_str(), (flags & 1) != 0);
  return 0;
}

// Where a link in a shown text may lead. The texts come from the archive, which the user
// chose to run, but a click must still not turn the installer's own window into a web
// browser or open local files: the page may only stay where it is (the blank page the
// document was loaded into, and anchors in it), web and mail addresses go to the user's
// own programs, everything else is refused.
#pragma once

#include "base/Types.h"

enum class LinkAction {
  kStay,        // the document itself: the navigation may go ahead
  kOpenOutside, // cancelled here, handed to the user's browser or mail program
  kRefuse       // cancelled
};

LinkAction ClassifyLink(const wchar16* url);

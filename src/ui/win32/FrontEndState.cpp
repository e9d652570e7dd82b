// The one instance of the front end's shared state.
#include "ui/win32/FrontEndState.h"

FrontEndState& UiState() {
  static FrontEndState state;
  return state;
}

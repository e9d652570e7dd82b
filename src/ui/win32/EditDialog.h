// The dialogs that ask for one line of text (password, new name, next volume): a label
// that shows a name, an edit field, OK and Cancel, and at most one more button.
#pragma once

#include <windows.h>
#include <stddef.h>

struct EditDialog {
  const char* resourceName;  // the dialog template, also the name the dialog hook sees
  int labelId = 0;           // the static that shows label; 0 for none
  const char* label = nullptr;
  int fieldId = 0;
  char* text = nullptr;      // the field's first contents when prefill is set; the answer on OK
  size_t capacity = 0;       // bytes of text
  bool prefill = true;
  int extraButtonId = 0;     // e.g. Browse; 0 for none
  void (*onExtraButton)(HWND dialog, EditDialog& request) = nullptr;
};

// Runs the dialog modally; true on OK (text holds the field, at most capacity - 1 bytes).
bool RunEditDialog(HWND owner, EditDialog& request);

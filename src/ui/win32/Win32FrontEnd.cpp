// The Windows front end: dialogs and message boxes owned by the start dialog, which is
// the start window (StartDialog.cpp).
#include <windows.h>

#include "base/RunState.h"
#include "script/ScriptActions.h"
#include "script/SfxSettings.h"
#include "ui/FrontEnd.h"
#include "ui/Text.h"
#include "ui/win32/CommentViewer.h"
#include "ui/win32/DialogHook.h"
#include "ui/win32/FrontEndState.h"
#include "ui/win32/LibraryLoading.h"
#include "ui/win32/MessagePump.h"
#include "ui/win32/MessageWindow.h"
#include "ui/win32/PromptDialogs.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/SidePicture.h"
#include "ui/win32/StartDialog.h"
#include "ui/win32/UiComponents.h"
#include "ui/win32/UnattendedRun.h"

namespace {

class Win32FrontEnd final : public FrontEnd {
 public:
  void initialize() override;
  void shutdown() override;

  bool promptPassword(const char* name, char* password) override {
    return RunPasswordDialog(UiState().mainWindow, name, password);
  }
  bool promptNextVolume(char* name) override {
    return RunNextVolumeDialog(UiState().mainWindow, name);
  }
  ReplaceChoice promptReplace(const char* name, uint64_t newSize, uint32_t newDosTime) override {
    return RunReplaceDialog(UiState().mainWindow, name, newSize, newDosTime);
  }
  bool promptRename(char* name) override { return RunRenameDialog(UiState().mainWindow, name); }
  bool promptWriteRetry(const char* message) override;
  void appendMessage(bool isError, const char* text) override { AppendMessage(isError, text); }
  void setProgress(int percent) override { SetProgressBar(percent); }
  void pumpOneMessage() override { PumpOneWindowMessage(); }
  void finishAfterFatalError() override;
};

void Win32FrontEnd::initialize() {
  // First, before any library is loaded on our behalf.
  HardenLibraryLoading();
  FrontEndState& ui = UiState();
  ui.instance = GetModuleHandleA(nullptr);
  ui.programIcon = LoadIconA(ui.instance, MAKEINTRESOURCEA(VOK_ICON_PROGRAM));
  ui.sidePicture = LoadBitmapA(ui.instance, MAKEINTRESOURCEA(VOK_BITMAP_SIDE));
  InitUiComponents();
  LoadDialogTexts(Process().moduleFileName);
  setActiveUi(UnattendedRun() ? &UnattendedUi() : this);
}

void Win32FrontEnd::shutdown() {
  FrontEndState& ui = UiState();
  ui.mainWindow = nullptr;
  DestroyViewer(StartViewer());
  DestroyViewer(LicenseViewer());
  FreeUiComponents();
  if (ui.programIcon) DestroyIcon(ui.programIcon);
  FreeSidePicture();
  if (ui.sidePicture) DeleteObject(ui.sidePicture);
  ui.programIcon = nullptr;
  ui.sidePicture = nullptr;
  setActiveUi(nullptr);
}

bool Win32FrontEnd::promptWriteRetry(const char* message) {
  return ShowMessageBox(UiState().mainWindow, message, LoadText(kTextError),
                     MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY;
}

void Win32FrontEnd::finishAfterFatalError() {
  FinishStartDialogAfterFatalError();
  if (SfxSettings().tempMode) RemoveTempFolder();
}

}  // namespace

FrontEnd& CreateFrontEnd() {
  static Win32FrontEnd frontEnd;
  return frontEnd;
}

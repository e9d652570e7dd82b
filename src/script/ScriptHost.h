// What the installer script may do to the dialog it runs with: the start dialog (title,
// destination field, start question, ending the dialog) or the licence dialog (title).
// Each front end supplies one per dialog; phases run without a dialog get none.
#pragma once

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  virtual void setTitle(const char* title) = 0;
  // The destination field's text, and one more entry of its drop-down list.
  virtual void setDestination(const char* folder) = 0;
  virtual void addDestinationChoice(const char* folder) = 0;
  // A Yes/No question owned by the dialog; true for Yes.
  virtual bool askYesNo(const char* question, const char* title) = 0;
  // Ends the dialog with this result (the start question was declined).
  virtual void endDialog(int result) = 0;
  // While the script waits for a program the main window is out of the way: true when
  // it was visible and has been hidden; showMainWindow brings it back.
  virtual bool hideMainWindow() { return false; }
  virtual void showMainWindow() {}
};

#include "ScriptedUi.h"

#include <stdio.h>
#include <string.h>

#include "base/Types.h"

ScriptedUi::ScriptedUi() { setActiveUi(this); }
ScriptedUi::~ScriptedUi() { setActiveUi(nullptr); }

std::vector<std::string> ScriptedUi::errors() const {
  std::vector<std::string> out;
  for (const RecordedMessage& m : messages)
    if (m.isError) out.push_back(m.text);
  return out;
}

std::vector<std::string> ScriptedUi::infos() const {
  std::vector<std::string> out;
  for (const RecordedMessage& m : messages)
    if (!m.isError) out.push_back(m.text);
  return out;
}

bool ScriptedUi::promptPassword(const char* name, char* password) {
  passwordPrompts.push_back(name);
  if (passwords.empty()) return false;
  std::string answer = passwords.front();
  passwords.pop_front();
  strncpy(password, answer.c_str(), kPasswordSize - 1);
  password[kPasswordSize - 1] = 0;
  return true;
}

bool ScriptedUi::promptNextVolume(char* name) {
  volumePrompts.push_back(name);
  if (nextVolumes.empty()) return false;
  std::string answer = nextVolumes.front();
  nextVolumes.pop_front();
  if (answer == "<cancel>") return false;
  if (!answer.empty()) {
    strncpy(name, answer.c_str(), kNameSize - 1);
    name[kNameSize - 1] = 0;
  }
  return true;
}

ReplaceChoice ScriptedUi::promptReplace(const char* name, uint64_t newSize, uint32_t) {
  replacePrompts.push_back(name);
  replaceSizes.push_back(newSize);
  if (replaceChoices.empty()) return kReplaceCancel;
  ReplaceChoice choice = replaceChoices.front();
  replaceChoices.pop_front();
  return choice;
}

bool ScriptedUi::promptRename(char* name) {
  if (renames.empty()) return false;
  std::string answer = renames.front();
  renames.pop_front();
  if (answer == "<cancel>") return false;
  strncpy(name, answer.c_str(), kNameSize - 1);
  name[kNameSize - 1] = 0;
  return true;
}

bool ScriptedUi::promptWriteRetry(const char* message) {
  writeRetryPrompts.push_back(message);
  if (writeRetries.empty()) return false;
  bool retry = writeRetries.front();
  writeRetries.pop_front();
  return retry;
}

void ScriptedUi::appendMessage(bool isError, const char* text) {
  messages.push_back({isError, text});
  if (echoMessages) {
    fprintf(stderr, "[%s]", text);
    fflush(stderr);
  }
}

void ScriptedUi::setProgress(int percent) { progress.push_back(percent); }
void ScriptedUi::pumpOneMessage() { pumps++; }
void ScriptedUi::finishAfterFatalError() { fatalFinishes++; }

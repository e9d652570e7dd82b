// The start dialog's comment area as the log of the run, and its progress bar.
#pragma once

// One line: error lines bold in dark red, every line ended by CR LF.
void AppendMessage(bool isError, const char* text);

void SetProgressBar(int percent);

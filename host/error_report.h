// The runtime error report: a fatal internal error (failed consistency check, memory
// exhaustion) is shown in a message box naming the plug-in, then the process ends.
// Any thread may raise one; the report blocks that thread until the box is closed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// Shows the report (title and body as the host's users know them); always returns 1.
int KS_STDCALL ErrorReportHandler(int32_t code, const char* text);

// Installs ErrorReportHandler as the fatal-error handler (called by the manifest's SetName).
void installErrorReportHandler();

// Reports a fatal internal error through the installed handler (or a plain message when
// none is installed yet, or when the handler itself is running) and ends the process
// with exit code -1. Never returns.
[[noreturn]] void fatalError(int32_t code, const char* text);

// Memory exhaustion: code 0 and the text "分配 %d 字节内存失败!" with the request size.
[[noreturn]] void fatalOutOfMemory(size_t bytes);

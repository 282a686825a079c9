// The runtime error report: a fatal internal error (failed consistency check, memory
// exhaustion) is shown in a message box naming the plug-in, then the process ends.
// Any thread may raise one; the first is reported and blocks its thread until the box is
// closed. A fatal error raised while a report is under way (inside it or on another
// thread) is not reported again: it shows a short fixed message and ends the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace ks {

// Shows the report for code and text (null text = empty) as a task-modal exclamation box
// with no owner: title "插件运行出错：<plug-in name>", body naming the plug-in, the error
// phrase, the code and the text. Always returns 1 (reported).
int KS_STDCALL ErrorReportHandler(int32_t code, const char* text);

// Installs ErrorReportHandler as the fatal-error handler (called by the manifest's SetName
// each time; installing again changes nothing). The report shows pluginName() as it stands
// when the error happens.
void installErrorReportHandler();

// Reports a fatal internal error through the installed handler (or a plain message when
// none is installed yet, or when a report is already under way) and ends the process
// with exit code -1. Never returns.
[[noreturn]] void fatalError(int32_t code, const char* text);

// Memory exhaustion: code 0 and the text "分配 <bytes> 字节内存失败!". Allocates nothing.
[[noreturn]] void fatalOutOfMemory(size_t bytes);

// The message box the report uses (plat::MessageBoxA unless replaced); null restores it.
// For tests that check what the report shows without a window.
using MessageBoxFunction = int (*)(plat::Handle owner, const char* text, const char* caption,
                                   uint32_t type);
void setErrorReportMessageBox(MessageBoxFunction box);

}  // namespace ks

#include "base/error_report.h"

#include <atomic>
#include <cstring>

#include "base/gbk_literal.h"
#include "base/gbk_text.h"
#include "base/plugin_name.h"
#include "base/text.h"

namespace ks {

namespace {

constexpr auto& kBodyStart = KS_GBK("插件[");
constexpr auto& kBodyAfterName = KS_GBK("]运行时发生");
constexpr auto& kErrorPhrase = KS_GBK("类型错误");
constexpr auto& kCodeLine = KS_GBK("\r\n\r\n错误代码：");
constexpr auto& kTextLine = KS_GBK("\r\n错误信息：\r\n");
constexpr auto& kTitleStart = KS_GBK("插件运行出错：");
constexpr auto& kPlainBody = KS_GBK("Kestrune 插件发生无法恢复的内部错误，进程即将结束。");
constexpr auto& kPlainTitle = KS_GBK("Kestrune 插件内部错误");
constexpr auto& kAllocStart = KS_GBK("分配 ");
constexpr auto& kAllocEnd = KS_GBK(" 字节内存失败!");

constexpr uint32_t kReportStyle = plat::kMbIconExclamation | plat::kMbTaskModal;

std::atomic<bool> gInstalled{false};
// Set by the first fatal error (or report) of the process; later ones never reach the handler.
std::atomic<bool> gReporting{false};
std::atomic<MessageBoxFunction> gMessageBox{nullptr};

int showBox(const char* body, const char* title, uint32_t style) {
  MessageBoxFunction box = gMessageBox.load();
  return box ? box(nullptr, body, title, style) : plat::MessageBoxA(nullptr, body, title, style);
}

// Appends into a fixed buffer without allocating; stops at a whole GBK character when full.
class FixedText {
 public:
  FixedText(char* buf, size_t capacity) : buf_(buf), cap_(capacity) { buf_[0] = 0; }
  FixedText& append(const char* s) {
    for (std::string_view ch : ks::GbkChars(s ? s : "")) {
      if (len_ + ch.size() >= cap_) break;
      memcpy(buf_ + len_, ch.data(), ch.size());
      len_ += ch.size();
    }
    buf_[len_] = 0;
    return *this;
  }
  FixedText& appendNumber(int64_t v) {
    if (v < 0) append("-");
    return appendUnsigned(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
  }
  FixedText& appendUnsigned(uint64_t u) {
    char digits[24];
    char* d = digits + sizeof digits;
    *--d = 0;
    do {
      *--d = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    return append(d);
  }

 private:
  char* buf_;
  size_t cap_;
  size_t len_ = 0;
};

// The message for a fatal error that the handler does not report. Allocates nothing, so
// it also works when memory has run out.
void showPlainReport(int32_t code, const char* text) {
  char body[1024];
  FixedText(body, sizeof body)
      .append(kPlainBody)
      .append(kCodeLine)
      .appendNumber(code)
      .append(kTextLine)
      .append(text);
  showBox(body, kPlainTitle, kReportStyle);
}

}  // namespace

int KS_STDCALL ErrorReportHandler(int32_t code, const char* text) {
  // A fatal error raised while this runs must not come back here.
  gReporting.store(true);
  HeapText name(textCopy(pluginName()));
  HeapText message(textCopy(text));
  TextBuilder body;
  body.append(kBodyStart).append(name.view()).append(kBodyAfterName);
  body.append(kErrorPhrase).append(kCodeLine).appendInt(code).append(kTextLine);
  body.append(message.view());
  HeapText bodyText(body.take());
  TextBuilder title;
  title.append(kTitleStart).append(name.view());
  HeapText titleText(title.take());
  showBox(bodyText.get(), titleText.get(), kReportStyle);
  return 1;
}

void installErrorReportHandler() {
  gInstalled.store(true);
}

void fatalError(int32_t code, const char* text) {
  bool reported = false;
  if (gInstalled.load() && !gReporting.exchange(true)) {
    reported = ErrorReportHandler(code, text) == 1;
  }
  if (!reported) showPlainReport(code, text);
  plat::ExitProcess(static_cast<uint32_t>(-1));
}

void fatalOutOfMemory(size_t bytes) {
  char text[64];
  FixedText(text, sizeof text).append(kAllocStart).appendUnsigned(bytes).append(kAllocEnd);
  fatalError(0, text);
}

void setErrorReportMessageBox(MessageBoxFunction box) {
  gMessageBox.store(box);
}

}  // namespace ks

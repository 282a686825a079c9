#include "base/error_report.h"

#include <atomic>
#include <cstring>

#include "base/gbk_text.h"
#include "base/plugin_name.h"
#include "base/text.h"

namespace ks {

// The report's texts are written as their GBK bytes (the Chinese in the comment beside
// each): this file is also built by compilers that cannot produce GBK literals.
namespace {

constexpr char kBodyStart[] = "\xB2\xE5\xBC\xFE[";                              // 插件[
constexpr char kBodyAfterName[] = "]\xD4\xCB\xD0\xD0\xCA\xB1\xB7\xA2\xC9\xFA";  // ]运行时发生
constexpr char kErrorPhrase[] = "\xC0\xE0\xD0\xCD\xB4\xED\xCE\xF3";             // 类型错误
constexpr char kCodeLine[] = "\r\n\r\n\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB\xA3\xBA";  // 错误代码：
constexpr char kTextLine[] = "\r\n\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA\r\n";  // 错误信息：
constexpr char kTitleStart[] =
    "\xB2\xE5\xBC\xFE\xD4\xCB\xD0\xD0\xB3\xF6\xB4\xED\xA3\xBA";  // 插件运行出错：
// 插件发生无法恢复的内部错误，进程即将结束。
constexpr char kPlainBody[] =
    "Kestrune \xB2\xE5\xBC\xFE\xB7\xA2\xC9\xFA\xCE\xDE\xB7\xA8\xBB\xD6\xB8\xB4\xB5\xC4\xC4\xDA"
    "\xB2\xBF\xB4\xED\xCE\xF3\xA3\xAC\xBD\xF8\xB3\xCC\xBC\xB4\xBD\xAB\xBD\xE1\xCA\xF8\xA1\xA3";
constexpr char kPlainTitle[] =
    "Kestrune \xB2\xE5\xBC\xFE\xC4\xDA\xB2\xBF\xB4\xED\xCE\xF3";  // 插件内部错误
constexpr char kAllocStart[] = "\xB7\xD6\xC5\xE4 ";               // 分配
constexpr char kAllocEnd[] = " \xD7\xD6\xBD\xDA\xC4\xDA\xB4\xE6\xCA\xA7\xB0\xDC!";  // 字节内存失败!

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

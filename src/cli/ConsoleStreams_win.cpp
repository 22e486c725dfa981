// The tool's standard streams when they are a console. Its texts are UTF-8
// throughout; a console shows bytes in its own code page (850 or 437 for most
// users), so they go to it as UTF-16 through WriteConsoleW and come from it
// through ReadConsoleW. The code page is never touched: it belongs to the
// console, which outlives the tool. Files and pipes get the UTF-8 bytes as
// they are.
#include "platform/WinApi_win.h"

#include <algorithm>
#include <iostream>
#include <streambuf>
#include <string>

#include "base/Utf8.h"
#include "cli/ConsoleRead_win.h"
#include "cli/StopRequest.h"
#include "cli/Terminal.h"

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Writes through at once, so that standard output and standard error stay in
// the order they were written on the one screen. Only a character that a
// write cuts in two waits for the write that completes it.
class TConsoleWriter : public std::streambuf {
 public:
  explicit TConsoleWriter(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char byte = traits_type::to_char_type(ch);
    return xsputn(&byte, 1) == 1 ? ch : traits_type::eof();
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    pending_.append(bytes, std::size_t(count));
    const std::size_t whole = WholeUtf8Length(pending_);
    const TText text = TextFromUtf8(pending_.substr(0, whole));
    pending_.erase(0, whole);
    return WriteAll(text) ? count : 0;
  }

 private:
  // Some consoles take no more than about 64 KiB in one call.
  static constexpr std::size_t kMostUnitsPerWrite = 8192;

  bool WriteAll(const TText& text) const {
    for (std::size_t done = 0; done < text.size();) {
      DWORD units = DWORD(std::min(text.size() - done, kMostUnitsPerWrite));
      // Both halves of a surrogate pair go in one call.
      if (done + units < text.size() && text[done + units - 1] >= 0xD800 &&
          text[done + units - 1] <= 0xDBFF)
        --units;
      DWORD written = 0;
      if (!WriteConsoleW(console_, Wide(text) + done, units, &written, nullptr) || written == 0)
        return false;
      done += written;
    }
    return true;
  }

  HANDLE console_;
  std::string pending_;
};

// Reads what the console gives for one read (in line input, at most the rest
// of one line), so nothing beyond the line a reader asked for is taken from
// the console: the hidden password prompt reads it directly after this.
class TConsoleReader : public std::streambuf {
 public:
  explicit TConsoleReader(HANDLE console) : console_(console) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    wchar_t units[512];
    DWORD count = 0;
    SetLastError(ERROR_SUCCESS);
    if (!ReadConsoleW(console_, units, DWORD(sizeof units / sizeof units[0]), &count, nullptr) ||
        count == 0) {
      AwaitStopAfterAbortedRead();
      return traits_type::eof();
    }
    // Ctrl+Z at the start of a line ends the input, as for any console program.
    if (units[0] == 0x1A) return traits_type::eof();
    TText text;
    for (DWORD i = 0; i < count; ++i)
      if (units[i] != L'\r') text += char16_t(units[i]);
    line_ = Utf8FromText(text);
    setg(&line_[0], &line_[0], &line_[0] + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  HANDLE console_;
  std::string line_;
};

void UseConsoleFor(DWORD which, std::ios& stream, bool input) {
  const HANDLE handle = GetStdHandle(which);
  if (!IsConsole(handle)) return;
  // Never freed: std::cout is flushed after every destructor of ours has run.
  std::streambuf* const buffer =
      input ? static_cast<std::streambuf*>(new TConsoleReader(handle)) : new TConsoleWriter(handle);
  stream.rdbuf(buffer);
}

}  // namespace

void AwaitStopAfterAbortedRead() {
  if (GetLastError() != ERROR_OPERATION_ABORTED) return;
  for (int i = 0; i < 50 && !StopRequested(); ++i) Sleep(10);
}

void PrepareConsole() {
  UseConsoleFor(STD_INPUT_HANDLE, std::cin, true);
  UseConsoleFor(STD_OUTPUT_HANDLE, std::cout, false);
  UseConsoleFor(STD_ERROR_HANDLE, std::cerr, false);
}

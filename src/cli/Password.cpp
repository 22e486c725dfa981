/*
 * Turns the first line of a stream into one byte per character: ReadPassword trims the line, and
 * DecodePasswordLine decodes it and sets the password only on Ok.
 */
#include "cli/Password.h"

#include "base/Utf8.h"

TPasswordStatus DecodePasswordLine(const std::string& utf8, TByteString& password) {
  TByteString bytes;
  bool outside = false;
  for (std::size_t pos = 0; pos < utf8.size();) {
    uint32_t cp;
    if (!DecodeUtf8At(utf8, pos, cp)) return TPasswordStatus::NotUtf8;
    if (cp > 0xFF) outside = true;
    bytes += char(uint8_t(cp));
  }
  if (outside) return TPasswordStatus::OutsideLatin1;
  password = bytes;
  return TPasswordStatus::Ok;
}

TPasswordStatus ReadPassword(std::istream& in, TByteString& password) {
  std::string line;
  // An empty stream counts as an empty line and yields Ok with an empty password.
  if (!std::getline(in, line) && !in.eof()) return TPasswordStatus::Unreadable;
  if (in.bad()) return TPasswordStatus::Unreadable;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  return DecodePasswordLine(line, password);
}

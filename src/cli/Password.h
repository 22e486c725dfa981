// Reading a password for the command-line tool: the first line of a file or of
// standard input, decoded from UTF-8. Passwords never come from the command line.
#pragma once

#include <istream>
#include <string>

#include "base/Types.h"

enum class TPasswordStatus { Ok, Unreadable, NotUtf8, OutsideLatin1 };

// Decodes one line of UTF-8 (without its line ending) into one byte per
// character. Characters above U+00FF cannot be represented and are refused, so
// the bytes are those the window would derive the key from.
TPasswordStatus DecodePasswordLine(const std::string& utf8, TByteString& password);

// The first line of the stream, without "\n" or "\r\n"; a leading UTF-8 byte
// order mark (as Notepad writes it) is not part of the password.
TPasswordStatus ReadPassword(std::istream& in, TByteString& password);

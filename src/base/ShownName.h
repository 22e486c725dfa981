// A file name as every message shows it: on a terminal, in a console, a log or
// a message box. A name is the one part of a message that someone else may
// have chosen, and a terminal obeys what it is sent: an escape sequence in a
// name could retitle the window, clear the screen or draw a line of its own;
// a carriage return or a line break could put a false message under the
// tool's prefix; a direction override could show "txt.exe" as "exe.txt".
//
// So every character that moves the cursor, starts a sequence or reorders the
// line is shown as a visible escape, and everything else is left as it is
// (letters of every language, spaces, quotes):
//   ESC \e   BEL \a   backspace \b   tab \t   line feed \n   carriage return \r
//   the other C0 controls and DEL: \x01 ... \x1F, \x7F (two hex digits)
//   C1 controls U+0080..U+009F, the bidirectional marks, embeddings,
//   overrides and isolates (U+061C, U+200E, U+200F, U+202A..U+202E,
//   U+2066..U+2069), the line and paragraph separators (U+2028, U+2029, which
//   some consoles and boxes break lines at) and a lone UTF-16 surrogate:
//   \u0085, \u202E, \uD800 (four hex digits)
//   a byte that is not part of UTF-8 (ShownUtf8Name only): \x80 ... \xFF
// \xHH below 80 is always a control character and \xHH from 80 a stray
// byte, so the two never read alike; a C1 control is \u00HH for that reason.
//
// The backslash itself is not escaped: on Windows it separates the folders of
// every path shown, and on POSIX a name that holds one stays readable. The
// price is that a name may spell "\e" with its own two characters and look
// like one that holds ESC; that is harmless (nothing reaches the terminal
// raw) and both point at the same kind of odd name. It also makes the
// rendering idempotent: a shown name shown again is unchanged.
#pragma once

#include <string>

#include "base/Types.h"

TText ShownName(const TText& name);

// The same for a name in UTF-8 as a command line gives it, which may hold
// bytes that are not UTF-8; the result is valid UTF-8.
std::string ShownUtf8Name(const std::string& name);

// True for a character that ShownName shows as an escape (the code point of a
// whole character; a lone surrogate counts as one).
bool IsEscapedInNames(uint32_t codePoint);

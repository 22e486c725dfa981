/*
 * Rewrites long absolute paths as text alone, without asking the disk. ExtendedLengthPath first
 * sorts out the paths to leave alone, then splits off the drive or the server and share, and has
 * ResolveComponents normalise only what follows, so ".." cannot remove the root.
 */
#include "platform/LongPath.h"

#include <vector>

namespace {

bool IsSeparator(char16_t ch) {
  return ch == u'\\' || ch == u'/';
}

bool IsDriveLetter(char16_t ch) {
  return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

bool IsDriveAbsolute(const TText& path) {
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && IsSeparator(path[2]);
}

// The third character must begin a server name, so "\\?\" and "\\.\" are not taken for servers.
bool IsUnc(const TText& path) {
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         !IsSeparator(path[2]) && path[2] != u'?' && path[2] != u'.';
}

bool HasSystemPrefix(const TText& path) {
  return path.rfind(u"\\\\?\\", 0) == 0 || path.rfind(u"\\\\.\\", 0) == 0 ||
         path.rfind(u"\\??\\", 0) == 0;
}

// The components after `root`, with "." dropped and ".." taking the one before
// (never above the root, as the system does it).
TText ResolveComponents(const TText& rest) {
  std::vector<TText> parts;
  TText part;
  // Ends one component: "a\.\b\..\c" becomes "a\c". Doubled or trailing separators give an empty
  // part, which adds nothing.
  const auto flush = [&] {
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (const char16_t ch : rest) {
    if (IsSeparator(ch))
      flush();
    else
      part += ch;
  }
  // The last component may have no separator after it, so it is flushed here.
  flush();
  TText joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += u'\\';
    joined += parts[i];
  }
  return joined;
}

}  // namespace

bool IsAbsoluteWindowsPath(const TText& path) {
  return IsDriveAbsolute(path) || IsUnc(path);
}

TText ExtendedLengthPath(const TText& path) {
  if (path.size() < LongPathThreshold || HasSystemPrefix(path) || !IsAbsoluteWindowsPath(path))
    return path;
  if (IsDriveAbsolute(path))
    return u"\\\\?\\" + path.substr(0, 2) + u'\\' + ResolveComponents(path.substr(3));
  // \\server\share\rest: server and share stay; ".." never climbs above the share.
  const TText rest = path.substr(2);
  std::size_t shareEnd = rest.find_first_of(u"\\/");
  // In "server\share\dir" the searches find 6, then 12, where the root ends. Without a second
  // separator the whole rest is root and there is no tail.
  if (shareEnd != TText::npos) shareEnd = rest.find_first_of(u"\\/", shareEnd + 1);
  const TText serverShare = rest.substr(0, shareEnd);
  TText root = serverShare;
  for (char16_t& ch : root)
    if (ch == u'/') ch = u'\\';
  const TText tail = shareEnd == TText::npos ? TText() : ResolveComponents(rest.substr(shareEnd));
  return u"\\\\?\\UNC\\" + root + (tail.empty() ? TText() : u"\\" + tail);
}

#include "platform/FileNames.h"

#include <vector>

#include "platform/LongPath.h"
#include "platform/NativeNames_win.h"
#include "platform/WinApi_win.h"

namespace {

bool StartsWith(const TText& text, const TText& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The extended-length prefix that the call below needed, taken off again for
// a path that was given without it.
TText AsGiven(const TText& original, TText found) {
  if (StartsWith(original, u"\\\\?\\") || !StartsWith(found, u"\\\\?\\")) return found;
  if (StartsWith(found, u"\\\\?\\UNC\\")) return u"\\\\" + found.substr(8);
  return found.substr(4);
}

}  // namespace

TText WithLongNames(const TText& path) {
  if (path.find(u'~') == TText::npos) return path;
  const TText asked = ExtendedLengthPath(path);
  std::vector<wchar_t> buffer(asked.size() + 1);
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD length = 0;
    {
      const TNativeNames native;
      length = GetLongPathNameW(Wide(asked), buffer.data(), DWORD(buffer.size()));
    }
    if (length == 0) return path;  // no such file, or no right to look: as given
    if (length < buffer.size())
      return AsGiven(path, TText(reinterpret_cast<const char16_t*>(buffer.data()), length));
    buffer.resize(length + 1);  // the long form did not fit; it may grow meanwhile
  }
  return path;
}

bool NamesIgnoreCase() {
  return true;
}

#include "platform/FolderEntries.h"

#include "platform/LongPath.h"
#include "platform/NativeNames_win.h"
#include "platform/WinApi_win.h"
#include "platform/WinOwners_win.h"

namespace {

// The search for every entry of the folder, made absolute first so that a long
// one can take its extended-length form ("C:" and relative names included).
TText SearchOfEveryEntry(const TText& folder) {
  TText search = folder;
  if (!search.empty() && search.back() != u'\\' && search.back() != u'/' && search.back() != u':')
    search += u'\\';
  search += u'*';
  const DWORD length = GetFullPathNameW(Wide(search), 0, nullptr, nullptr);
  if (length == 0) return search;
  TText full(length, u'\0');
  const DWORD written =
      GetFullPathNameW(Wide(search), length, reinterpret_cast<wchar_t*>(&full[0]), nullptr);
  if (written == 0 || written >= length) return search;
  full.resize(written);
  return ExtendedLengthPath(full);
}

}  // namespace

bool ListFolderEntries(const TText& folder, std::vector<TFolderEntry>& entries) {
  const TText search = SearchOfEveryEntry(folder);
  WIN32_FIND_DATAW found;
  TFindHandle listing;
  {
    const TNativeNames native;
    // FindExInfoBasic: the short alias is not even fetched, and the names are
    // matched by the caller, so a pattern never matches an alias.
    listing = TFindHandle(
        FindFirstFileExW(Wide(search), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  }
  entries.clear();
  // A folder with nothing in it, not even "." (a drive's root), has no first entry.
  if (!listing) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const TText name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (name == u"." || name == u"..") continue;
    entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(listing.Get(), &found));
  return GetLastError() == ERROR_NO_MORE_FILES;
}

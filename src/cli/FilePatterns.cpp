#include "cli/FilePatterns.h"

#include <algorithm>
#include <utility>

#include "base/Utf8.h"
#include "cli/CliSupport.h"
#include "platform/Toolz.h"

namespace {

bool IsPatternChar(char16_t c) {
  return c == u'*' || c == u'?';
}

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

// A name as its folder part (as written: "", "C:", or ending in a separator)
// and its last part. The "?" of "\\?\" and "\??\" is part of a prefix, not a pattern.
struct TNameParts {
  std::size_t Prefix = 0;
  TText Folder, Last;
};

TNameParts SplitName(const TText& name) {
  TNameParts parts;
  if (name.size() >= 4 && IsSeparator(name[0]) && name[3] == u'\\' &&
      ((IsSeparator(name[1]) && name[2] == u'?') || (name[1] == u'?' && name[2] == u'?')))
    parts.Prefix = 4;
  std::size_t cut = parts.Prefix;
  for (std::size_t i = name.size(); i > parts.Prefix; --i)
    if (IsSeparator(name[i - 1])) {
      cut = i;
      break;
    }
  if (cut == 0 && name.size() >= 2 && name[1] == u':') cut = 2;
  parts.Folder = name.substr(0, cut);
  parts.Last = name.substr(cut);
  return parts;
}

bool HasPattern(const TText& text, std::size_t from = 0) {
  return std::any_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), IsPatternChar);
}

// Both already in upper case: * is any run of characters, ? any one.
bool PlainMatch(const TText& name, const TText& pattern) {
  std::size_t i = 0, j = 0, star = TText::npos, resume = 0;
  while (i < name.size()) {
    if (j < pattern.size() && (pattern[j] == u'?' || pattern[j] == name[i])) {
      ++i;
      ++j;
    } else if (j < pattern.size() && pattern[j] == u'*') {
      star = j++;
      resume = i;
    } else if (star != TText::npos) {
      j = star + 1;
      i = ++resume;
    } else {
      return false;
    }
  }
  while (j < pattern.size() && pattern[j] == u'*') ++j;
  return j == pattern.size();
}

// As cmd.exe matches: "*.*" and "X.*" take a name without an extension too,
// and "*." takes only the names without one.
bool NameMatches(const TText& name, const TText& pattern) {
  if (PlainMatch(name, pattern)) return true;
  if (name.find(u'.') != TText::npos) return false;
  for (const TText& tail : {TText(u".*"), TText(u".")})
    if (pattern.size() >= tail.size() &&
        pattern.compare(pattern.size() - tail.size(), tail.size(), tail) == 0)
      return PlainMatch(name, pattern.substr(0, pattern.size() - tail.size()));
  return false;
}

}  // namespace

int ExpandFilePatterns(std::vector<std::string>& files, const TFolderLister& list,
                       const std::string& data, bool foldersToo, std::ostream& err) {
  std::vector<std::string> expanded;
  for (const std::string& file : files) {
    const TText name = TextFromUtf8(file);
    const TNameParts parts = SplitName(name);
    if (!HasPattern(name, parts.Prefix)) {
      expanded.push_back(file);
      continue;
    }
    const bool patternInFolder = HasPattern(parts.Folder, parts.Prefix);
    std::vector<TFolderEntry> entries;
    if (!patternInFolder && list(parts.Folder, entries)) {
      const TText pattern = UpperText(parts.Last);
      std::vector<std::pair<TText, TText>> matches;  // upper case, as listed
      bool asWritten = false;
      for (const TFolderEntry& entry : entries) {
        const TText upper = UpperText(entry.Name);
        asWritten = asWritten || upper == pattern;
        if ((foldersToo || !entry.IsFolder) && NameMatches(upper, pattern))
          matches.emplace_back(upper, entry.Name);
      }
      if (asWritten) {
        expanded.push_back(file);
        continue;
      }
      std::stable_sort(matches.begin(), matches.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& match : matches)
        expanded.push_back(Utf8FromText(parts.Folder + match.second));
      if (!matches.empty()) continue;
    }
    return Fail(err, ExitUsage,
                PickUtf8(u"Ingen fil passar in på " + Quoted(file) + u".",
                         u"No file matches " + Quoted(file) + u"."),
                data,
                patternInFolder
                    ? PickUtf8(u"* och ? är jokertecken bara i namnets sista del, inte i mapparna",
                               u"* and ? are wildcards only in the last part of a name, not in "
                               u"its folders")
                    : "");
  }
  files = std::move(expanded);
  return 0;
}

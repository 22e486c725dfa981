// -r: a folder given to encrypt, decrypt or verify stands for the files under it.
#include <algorithm>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/ShownName.h"
#include "base/Utf8.h"
#include "cli/CliSupport.h"
#include "cli/FileCommandParts.h"
#include "cli/StandardStreams.h"
#include "platform/FileSystem.h"
#include "platform/Toolz.h"

namespace {

// The separator this system's names take, as SplitPath cuts them.
char16_t Separator() {
  return SplitPath(u"a\\b").Folder.empty() ? u'/' : u'\\';
}

bool IsWorkFileName(const TText& upperName) {
  return upperName.size() >= 4 && upperName.compare(upperName.size() - 4, 4, u".TMP") == 0;
}

class TFolderWalk {
 public:
  TFolderWalk(std::vector<std::string>& found, std::ostream& err) : found_(found), err_(err) {}

  // The files under `folder` (shown as `shown`, ending in a separator), entry
  // by entry in name order, each subfolder opened through the folder that
  // holds it, so a folder swapped for a link on the way leads nowhere else.
  void Walk(TFolder& folder, const TText& shown) {
    std::vector<std::pair<TText, TText>> names;  // upper case, as listed
    for (const TText& name : folder.Names()) names.emplace_back(UpperText(name), name);
    std::sort(names.begin(), names.end());
    bool holdsFiles = false;
    for (const auto& [upper, name] : names) {
      const TText path = shown + name;
      if (folder.IsLink(name)) {
        Skip(path, u"en länk eller knutpunkt följs inte", u"a link or junction is not followed");
        continue;
      }
      switch (folder.KindOf(name)) {
        case TPathKind::File:
          if (IsWorkFileName(upper)) {
            Skip(path, u"en arbetsfil (.TMP) tas aldrig med", u"a work file (.TMP) is never taken");
          } else {
            found_.push_back(Utf8FromText(path));
            holdsFiles = true;
          }
          break;
        case TPathKind::Folder: {
          const std::unique_ptr<TFolder> inner = folder.OpenFolder(name);
          Walk(*inner, path + Separator());
          break;
        }
        case TPathKind::Missing: break;  // gone since it was listed
        case TPathKind::BrokenLink:
        case TPathKind::Special: Skip(path, u"ingen vanlig fil", u"not an ordinary file"); break;
      }
    }
    folders_ += holdsFiles ? 1 : 0;
  }

  std::size_t Folders() const { return folders_; }

 private:
  void Skip(const TText& path, const TText& swedish, const TText& english) {
    Say(err_, "sealwright: " +
                  PickUtf8(u"hoppade över " + Quoted(path) + u": " + swedish,
                           u"skipped " + Quoted(path) + u": " + english) +
                  "\n");
  }

  std::vector<std::string>& found_;
  std::ostream& err_;
  std::size_t folders_ = 0;
};

}  // namespace

int TakeFilesInFolders(std::vector<std::string>& files, std::size_t& folders, std::ostream& err) {
  TFileSystem& fs = SystemFileSystem();
  std::vector<std::string> found;
  TFolderWalk walk(found, err);
  for (const std::string& file : files) {
    const TText name = TextFromUtf8(file);
    try {
      if (fs.KindOf(name) != TPathKind::Folder) {
        found.push_back(file);
        continue;
      }
      const std::size_t before = found.size();
      const TText shown = SplitPath(name).Name.empty() ? name : name + Separator();
      walk.Walk(*fs.OpenFolder(shown), shown);
      if (found.size() == before)
        return Fail(
            err, ExitUsage,
            PickUtf8(Quoted(file) + u" innehåller ingen fil", Quoted(file) + u" holds no file"),
            NothingWasChanged());
    } catch (const TFileError& error) {
      const TText detail = TextFromUtf8(ShownUtf8Name(error.what()));
      return Fail(err, ExitIoFailure,
                  PickUtf8(u"mappen " + Quoted(file) + u" kunde inte läsas (" + detail + u")",
                           u"the folder " + Quoted(file) + u" could not be read (" + detail + u")"),
                  NothingWasChanged());
    }
  }
  files = std::move(found);
  folders = walk.Folders();
  return 0;
}

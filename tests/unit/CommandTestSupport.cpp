/*
 * Lets command tests count, fail, corrupt or cut short file system calls, and gives them scratch
 * folders, memoised key derivations and checks on what a scripted user was shown.
 * TFaultyFileSystem hands out wrapped files and folders that keep a reference to it, so it must
 * outlive them. A counted call goes first through its Before, which numbers it, runs the hooks and
 * may throw, and only then to the wrapped object. The call number, the crash flag and the hook
 * lock are therefore shared by all files, folders and threads of one TFaultyFileSystem.
 */
#include "CommandTestSupport.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>

#include "base/Utf8.h"
#include "crypto/CipherItems.h"
#include "engine/CheckBlock.h"
#include "platform/Language.h"

namespace {

// Owns the real file and adds the faults chosen when it was opened. The path is kept here because
// the calls on an open file do not name it, yet the hooks and errors need it.
class TFaultyFile : public TFile {
 public:
  TFaultyFile(TFaultyFileSystem& fs, std::unique_ptr<TFile> inner, const TText& path, int opening,
              int64_t budget, int64_t corruptAt, bool held)
      : fs_(fs),
        inner_(std::move(inner)),
        path_(path),
        opening_(opening),
        budget_(budget),
        corruptAt_(corruptAt),
        held_(held) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    Before("read");
    const std::size_t n = inner_->Read(buffer, size);
    // The hook gets only the n bytes really read, not the whole buffer. Testing it first spares
    // reads the lock when no hook is set.
    if (fs_.AfterRead) fs_.RunAfterRead(path_, opening_, buffer, n);
    return n;
  }
  int64_t Size() override {
    Before("size");
    return inner_->Size();
  }
  int64_t Position() override {
    Before("position");
    return inner_->Position();
  }
  void Seek(int64_t position) override {
    Before("seek");
    inner_->Seek(position);
  }
  // The flush is numbered even when it is not passed on, so ForwardFlushes does not shift the
  // numbers of later calls.
  void Flush() override {
    Before("flush");
    if (fs_.ForwardFlushes || held_) inner_->Flush();
  }
  void Close() override {
    Before("close");
    inner_->Close();
  }
  TFileStamp Stamp() override {
    Before("stamp");
    return inner_->Stamp();
  }
  // The new handle takes the number of the reopen as its opening, so AfterRead can tell its reads
  // from those of the first handle. The budget, the corruption and the held state do not carry
  // over.
  std::unique_ptr<TFile> Reopen() override {
    const int opening = Before("reopen");
    return std::make_unique<TFaultyFile>(fs_, inner_->Reopen(), path_, opening, -1, -1, false);
  }
  void MoveTo(const TText& to) override {
    const TText target = SplitPath(path_).Folder + to;
    fs_.Before({"move-open", path_, target});
    inner_->MoveTo(to);
    // Reached only once the move has succeeded; after a failed one, later calls still report the
    // old name.
    path_ = target;
  }
  void DeleteAndClose() override {
    Before("delete-open");
    inner_->DeleteAndClose();
  }
  // The wrapped file must be given the other wrapped file, not the wrapper, so the replacement has
  // to come from a TFaultyFileSystem too; any other TFile makes the cast throw std::bad_cast. On
  // success the replacement goes on under this file's path.
  void ReplaceWith(TFile& replacement, const TText& asideName) override {
    auto& other = dynamic_cast<TFaultyFile&>(replacement);
    fs_.Before({"replace-open", path_, other.path_});
    inner_->ReplaceWith(*other.inner_, asideName);
    other.path_ = path_;
  }
  unsigned CopyProtectionFrom(TFile& source) override {
    Before("protect");
    return inner_->CopyProtectionFrom(*dynamic_cast<TFaultyFile&>(source).inner_) |
           fs_.ProtectionLost;
  }
  // Offsets count the bytes written through this handle, and Seek does not change them. With
  // corruptAt_ 10, written_ 8 and a size of 4, bytes[2] has its lowest bit flipped; an offset of
  // -1 never matches. The flip is made in a copy, since the caller's data is const.
  void Write(const void* data, std::size_t size) override {
    Before("write");
    std::string bytes(static_cast<const char*>(data), size);
    if (corruptAt_ >= written_ && corruptAt_ < written_ + int64_t(size))
      bytes[std::size_t(corruptAt_ - written_)] ^= 0x01;
    // A write that would pass the budget is refused whole: with a budget of 10 and 8 bytes
    // written, 2 more fit, but 4 throw and none of them reach the file.
    if (budget_ >= 0 && written_ + int64_t(size) > budget_)
      throw InjectedError(TFileErrorKind::DiskFull, path_);
    inner_->Write(bytes.data(), size);
    written_ += int64_t(size);
  }

 private:
  int Before(const char* operation) { return fs_.Before({operation, path_, TText()}); }

  TFaultyFileSystem& fs_;
  std::unique_ptr<TFile> inner_;
  TText path_;
  int opening_;
  int64_t budget_, corruptAt_, written_ = 0;
  // A held file's flush also marks what its own writes left (see TFile::MoveTo).
  bool held_;
};

// Every call that reaches the folder is counted; whole names in the calls.
class TFaultyFolder : public TFolder {
 public:
  TFaultyFolder(TFaultyFileSystem& fs, std::unique_ptr<TFolder> inner, const TText& path)
      : fs_(fs), inner_(std::move(inner)), path_(path) {}
  std::unique_ptr<TFile> Open(const TText& name, TOpenMode mode) override {
    // The name is appended with nothing between, so path_ must end in a separator for the hooks to
    // see a whole name.
    const int opening = fs_.Before({"open", path_ + name, TText(), mode});
    return fs_.Wrap(inner_->Open(name, mode), path_ + name, mode, opening);
  }
  // Takes no number and meets no hook, as with IsLink, IsLocked and NameFits.
  TPathKind KindOf(const TText& name) override { return inner_->KindOf(name); }
  bool IsLink(const TText& name) override { return inner_->IsLink(name); }
  TFileStamp StampOf(const TText& name) override {
    fs_.Before({"stamp-of", path_ + name, TText()});
    return inner_->StampOf(name);
  }
  bool IsLocked(const TText& name) override { return inner_->IsLocked(name); }
  TRemoval RemovalOf(const TText& name) override {
    fs_.Before({"removal-of", path_ + name, TText()});
    return inner_->RemovalOf(name);
  }
  std::vector<TText> Names() override {
    fs_.Before({"list", path_, TText()});
    return inner_->Names();
  }
  bool NameFits(const TText& name) override { return inner_->NameFits(name); }
  void Flush() override {
    fs_.Before({"flush-folder", path_, TText()});
    if (fs_.ForwardFlushes) inner_->Flush();
  }
  void CheckStillNamed() override {
    fs_.Before({"check-folder", path_, TText()});
    inner_->CheckStillNamed();
  }

 private:
  TFaultyFileSystem& fs_;
  std::unique_ptr<TFolder> inner_;
  TText path_;
};

}  // namespace

// Runs before the real call, so whatever is thrown here keeps that call from happening. With
// CrashBeforeCall at 5, calls 1 to 4 pass and call 5 throws; crashed_ then stays set, so later
// calls throw as well, though they still get numbers.
int TFaultyFileSystem::Before(const TFileCall& call) {
  const int number = ++calls_;
  if (CrashBeforeCall > 0 && number >= CrashBeforeCall) crashed_ = true;
  if (crashed_) throw TFileError(TFileErrorKind::Other, 0, call.Path, "the program has died");
  // The reading and writing threads call in too; a test's hooks see one call
  // at a time.
  const std::lock_guard<std::recursive_mutex> oneAtATime(hooks_);
  if (call.Operation == "open" && BeforeOpen) BeforeOpen(call.Path, call.Mode);
  if ((call.Operation == "move" || call.Operation == "move-open") && BeforeMove)
    BeforeMove(call.Path, call.Target);
  // A replace reports the replaced file as Path and the replacement as Target, so the two are
  // swapped to give BeforeMove its from and to.
  if (call.Operation == "replace-open" && BeforeMove) BeforeMove(call.Target, call.Path);
  if ((call.Operation == "delete" || call.Operation == "delete-open") && BeforeDelete)
    BeforeDelete(call.Path);
  if (BeforeCall) BeforeCall(number, call);
  return number;
}

// Takes the same lock as Before, so a read hook never overlaps another hook on a different thread.
void TFaultyFileSystem::RunAfterRead(const TText& path, int opening, void* data, std::size_t size) {
  const std::lock_guard<std::recursive_mutex> oneAtATime(hooks_);
  AfterRead(path, opening, data, size);
}

std::unique_ptr<TFile> TFaultyFileSystem::Open(const TText& path, TOpenMode mode) {
  const int opening = Before({"open", path, TText(), mode});
  return Wrap(inner_.Open(path, mode), path, mode, opening);
}

std::unique_ptr<TFile> TFaultyFileSystem::Wrap(std::unique_ptr<TFile> file, const TText& path,
                                               TOpenMode mode, int opening) {
  const bool created = mode == TOpenMode::CreateNew;
  const bool held = mode == TOpenMode::Hold || mode == TOpenMode::HoldToDestroy ||
                    mode == TOpenMode::HoldToRemove;
  // The budget and the corrupt offset are copied now, so changing them later affects only files
  // created afterwards. Each created file has its own full budget.
  return std::make_unique<TFaultyFile>(*this, std::move(file), path, opening,
                                       created ? CreatedFileBudget : -1,
                                       created ? CorruptCreatedAt : -1, held);
}

TFileStamp TFaultyFileSystem::StampOf(const TText& path) {
  Before({"stamp-of", path, TText()});
  return inner_.StampOf(path);
}

std::unique_ptr<TFolder> TFaultyFileSystem::OpenFolder(const TText& folder) {
  Before({"open-folder", folder, TText()});
  return std::make_unique<TFaultyFolder>(*this, inner_.OpenFolder(folder), folder);
}

// An empty entry means not derived yet. The lock is held during the derivation, so a second thread
// asking for the same key waits for it instead of deriving it again. The caller's buffer must hold
// item.KeyBytes bytes.
void MemoisedDeriveKey(const TCipherItem& item, const std::string& password, uint8_t* key) {
  static std::mutex guard;
  static std::map<std::pair<int, std::string>, std::vector<uint8_t>> keys;
  const std::lock_guard<std::mutex> lock(guard);
  auto& stored = keys[{item.Index, password}];
  if (stored.empty()) {
    stored.resize(item.KeyBytes);
    DeriveKeyForItem(item, password, stored.data());
  }
  std::copy(stored.begin(), stored.end(), key);
}

void MemoisedDeriveCheckBlock(const uint8_t digest[16], const uint8_t* key, int32_t keyLength,
                              uint8_t block[CheckBlockSize]) {
  static std::mutex guard;
  static std::map<std::vector<uint8_t>, std::array<uint8_t, CheckBlockSize>> blocks;
  // The digest always takes the first 16 bytes, so joining it to a key of any length cannot make
  // two different pairs look alike.
  std::vector<uint8_t> inputs(digest, digest + 16);
  inputs.insert(inputs.end(), key, key + keyLength);
  const std::lock_guard<std::mutex> lock(guard);
  auto found = blocks.find(inputs);
  if (found == blocks.end()) {
    std::array<uint8_t, CheckBlockSize> derived;
    DeriveCheckBlock(digest, key, keyLength, derived.data());
    found = blocks.emplace(std::move(inputs), derived).first;
  }
  std::copy(found->second.begin(), found->second.end(), block);
}

TFileError InjectedError(TFileErrorKind kind, const TText& path) {
  return TFileError(kind, 0, path, "injected failure for '" + Utf8FromText(path) + "'");
}

TTempFolder::TTempFolder(const std::string& tail) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    dir_ =
        std::filesystem::temp_directory_path() /
        std::filesystem::u8path("sealwright-cmd-" + std::to_string(random() % 1000000000u) + tail);
    if (std::filesystem::create_directory(dir_)) return;
  }
}

TTempFolder::~TTempFolder() {
  // With an error code, a file that cannot be removed does not throw, which in a destructor would
  // end the test program.
  std::error_code error;
  std::filesystem::remove_all(dir_, error);
}

TText TTempFolder::Path(const std::string& name) const {
  return (dir_ / name).u16string();
}

void TTempFolder::Put(const std::string& name, const std::string& content) const {
  std::ofstream out(dir_ / name, std::ios::binary);
  out << content;
}

// A file that cannot be opened reads as empty, just like an empty one; Exists tells them apart.
std::string TTempFolder::Get(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TTempFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

std::vector<std::string> TTempFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Works through the real file system, so it adds nothing to a test's call numbers and meets no
// injected faults. An encrypted empty file also gives an empty result.
std::string DecryptedContentOf(const TTempFolder& folder, const std::string& name,
                               TCommandRequest request) {
  request.FileName = folder.Path(name);
  request.OutputName = folder.Path("check.out");
  TScriptedUi ui;
  // Only the first question is answered yes; a further one would get No.
  ui.Answers = {true};
  if (DecryptCommand(ui, SystemFileSystem(), request) != TCommandOutcome::Done) return "";
  const std::string content = folder.Get("check.out");
  // Removed so that the scratch file does not show up in the folder's later listings.
  std::filesystem::remove(folder.Native("check.out"));
  return content;
}

bool Mentions(const TScriptedUi& ui, const std::string& name) {
  for (const TText& text : ui.Errors)
    if (Utf8FromText(text).find(name) != std::string::npos) return true;
  return false;
}

#ifdef _WIN32
// Split in two because a hex escape takes in every hex digit that follows: unsplit, the 2 would
// become part of \x9B.
const char* const kHostileName =
    "\xE2\x80\xAE\xE2\x81\xA6\xC2\x9B"
    "2J\xC2\x85\x7F";
#else
const char* const kHostileName = "\x1B]0;t\x07\r\nerror: \x1B[2J\xC2\x85\xE2\x80\xAE";
#endif

// Tabs and line breaks count as raw too. Besides the control characters, the ranges cover the
// Unicode direction marks, the line and paragraph separators, and the embeddings, overrides and
// isolates. All lie below the surrogates, so testing single UTF-16 units is enough.
std::size_t RawControlAt(const TText& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
        (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
      return i;
  }
  return TText::npos;
}

// EXPECT rather than ASSERT, so one bad text does not hide the others.
void ExpectShownSafely(const TScriptedUi& ui, const std::string& trace) {
  for (const auto* texts : {&ui.Questions, &ui.Errors, &ui.Infos, &ui.Notes})
    for (const TText& text : *texts)
      EXPECT_EQ(RawControlAt(text), TText::npos) << trace << ": " << Utf8FromText(text);
}

// With the defaults the bytes start 7, 138, 13 (269 - 256). The step must be odd for 256 different
// values in a row; a step of 2 would repeat after 128.
std::string Sample(std::size_t size, unsigned step, unsigned offset) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = char((i * step + offset) & 0xFF);
  return text;
}

CommandFixture::CommandFixture(const std::string& folderTail) : folder(folderTail) {
  SetSwedish(false);
}

TCommandRequest CommandFixture::Request(const std::string& file, int cipher, const TText& password,
                                        const std::string& output) const {
  TCommandRequest request;
  request.FileName = folder.Path(file);
  request.Password = request.RepeatPassword = password;
  request.CipherIndex = cipher;
  if (!output.empty()) request.OutputName = folder.Path(output);
  return request;
}

// The names are collected before the first removal, so the listing is not changed while it is
// being read. A subfolder that is not empty makes remove throw.
void CommandFixture::Clear() const {
  for (const auto& name : folder.Names()) std::filesystem::remove(folder.Native(name));
}

std::string CommandFixture::DecryptedContentOf(const std::string& name, int cipher) const {
  // The leading :: is needed, since the member of the same name hides the free function.
  return ::DecryptedContentOf(folder, name, Request(name, cipher));
}

// A user interface that follows a script of answers and records what it was
// shown, and a file system that fails or corrupts on request.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/CommandKey.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"
#include "platform/FileSystem.h"

class TScriptedUi : public TCommandUi, public TProgress {
 public:
  std::deque<bool> Answers;  // for Confirm; an empty queue answers No
  std::vector<TText> Questions, Errors, Infos, Statuses;
  std::vector<TQuestion> Kinds;  // what each question asked
  std::vector<TText> Notes;      // what a done command's result could not be given
  std::vector<std::string> Details;
  std::vector<int> Percentages;
  int BusyDepth = 0;
  int Pumps = 0;

  void ShowPhase(TCommandPhase phase) override {
    if (phase != TCommandPhase::Idle) Statuses.push_back(PhaseText(phase));
  }
  void StillWorking() override { ++Pumps; }
  bool Confirm(TQuestion question, const TText& text) override {
    Kinds.push_back(question);
    Questions.push_back(text);
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void ErrorBox(const TText& text, const std::string& detail) override {
    Errors.push_back(text);
    Details.push_back(detail);
  }
  void InfoBox(const TText& text) override { Infos.push_back(text); }
  void DoneBox(const TText& report, const TText& note) override {
    if (!note.empty()) Notes.push_back(note);
    TCommandUi::DoneBox(report, note);
  }
  void BeginWork() override { ++BusyDepth; }
  void WorkEnded() override {}
  void CommandEnded() override { --BusyDepth; }
  TProgress* Progress() override { return this; }
  void Report(int percent, int) override { Percentages.push_back(percent); }
  std::vector<const struct TCipherItem*> Found;  // the settings the command went on with
  void SettingFound(const TCipherItem& item) override { Found.push_back(&item); }
  // The user's request to stop, as a signal sets it: from any thread.
  const std::atomic<bool>* Stop = nullptr;
  bool StopRequested() override { return Stop != nullptr && Stop->load(); }
};

// One call that reaches the file system or one of its open files.
struct TFileCall {
  // "open", "read", "write", "move-open", "delete-open", "replace-open",
  // "stamp-of", "flush", "flush-folder", "check-folder", "open-folder", ...
  std::string Operation;
  TText Path;    // the file's whole name (a move's source); a folder's name
  TText Target;  // a move's target, as a whole name
  TOpenMode Mode = TOpenMode::Read;
};

// Passes everything to the real file system unless a hook says otherwise.
// Every call that can fail is numbered from 1, across all threads, so a test
// can fail, or "crash" before, any one of them.
class TFaultyFileSystem : public TFileSystem {
 public:
  explicit TFaultyFileSystem(TFileSystem& inner) : inner_(inner) {}

  // Called before each call with its number; may throw TFileError to make it
  // fail. The hooks are called one at a time, whichever thread makes the call.
  std::function<void(int number, const TFileCall& call)> BeforeCall;
  // Narrower hooks, called before the general one.
  std::function<void(const TText& path, TOpenMode mode)> BeforeOpen;
  // Renames through a handle; for a replace, `from` is the replacement.
  std::function<void(const TText& from, const TText& to)> BeforeMove;
  std::function<void(const TText& path)> BeforeDelete;
  // Sees (and may change) the bytes of every read; `opening` is the number of
  // the call that opened the file (an open or a reopen).
  std::function<void(const TText& path, int opening, void* data, std::size_t size)> AfterRead;
  // Files opened with CreateNew accept this many bytes, then report a full disk.
  int64_t CreatedFileBudget = -1;
  // Files opened with CreateNew get this byte offset flipped as it is written.
  int64_t CorruptCreatedAt = -1;
  // The process dies before this call: it and every later call fail and reach
  // nothing, as if the program had been killed there. 0: never.
  int CrashBeforeCall = 0;
  // Parts of the protection that every copy reports as not given (Protection*).
  unsigned ProtectionLost = 0;
  // Flushes are counted, but only passed on when set: they matter only for a
  // power cut, which no test makes, and they cost a sweep most of its time.
  bool ForwardFlushes = true;

  int Calls() const { return calls_.load(); }
  bool Crashed() const { return crashed_.load(); }

  std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) override;
  bool FileExists(const TText& path) override { return inner_.FileExists(path); }
  TPathKind KindOf(const TText& path) override { return inner_.KindOf(path); }
  TFileStamp StampOf(const TText& path) override;
  std::unique_ptr<TFolder> OpenFolder(const TText& folder) override;

  // Counts one call and runs the hooks; used by the open files and folders too.
  // The call's number.
  int Before(const TFileCall& call);
  void RunAfterRead(const TText& path, int opening, void* data, std::size_t size);
  // Wraps a file opened underneath, so its calls are counted too.
  // `opening`: the number of the call that opened it.
  std::unique_ptr<TFile> Wrap(std::unique_ptr<TFile> file, const TText& path, TOpenMode mode,
                              int opening);

 private:
  TFileSystem& inner_;
  std::atomic<int> calls_{0};
  std::atomic<bool> crashed_{false};
  std::recursive_mutex hooks_;
};

// Derives each (setting, password) key once per test program.
void MemoisedDeriveKey(const struct TCipherItem& item, const std::string& password, uint8_t* key);
// The same for the check block, a function of the content's digest and the key:
// a sweep computes each once instead of once per run.
void MemoisedDeriveCheckBlock(const uint8_t digest[16], const uint8_t* key, int32_t keyLength,
                              uint8_t block[16]);

// The commands derive through the two above while one of these lives.
struct TMemoisedDerivations {
  TMemoisedDerivations() {
    SetCommandKeyDeriver(MemoisedDeriveKey);
    SetCommandCheckBlockDeriver(MemoisedDeriveCheckBlock);
  }
  ~TMemoisedDerivations() {
    SetCommandKeyDeriver(nullptr);
    SetCommandCheckBlockDeriver(nullptr);
  }
  TMemoisedDerivations(const TMemoisedDerivations&) = delete;
  TMemoisedDerivations& operator=(const TMemoisedDerivations&) = delete;
};

TFileError InjectedError(TFileErrorKind kind, const TText& path);

// A fresh folder under the system's temporary folder, removed at the end.
class TTempFolder {
 public:
  // `tail` (UTF-8) ends the folder's name, for names that test how they are shown.
  explicit TTempFolder(const std::string& tail = "");
  ~TTempFolder();
  TText Path(const std::string& name) const;
  std::filesystem::path Native(const std::string& name) const { return dir_ / name; }
  void Put(const std::string& name, const std::string& content) const;
  std::string Get(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path dir_;
};

// What the encrypted file `name` in `folder` decrypts to with the password and
// setting of `request` (through a scratch file beside it); empty when it does
// not decrypt.
std::string DecryptedContentOf(const TTempFolder& folder, const std::string& name,
                               TCommandRequest request);

// Whether any error the ui showed names `name`.
bool Mentions(const TScriptedUi& ui, const std::string& name);

// A name part that holds what a terminal or a box must not be sent raw: an
// escape sequence, a carriage return and a line break, C1 controls and a
// direction override (on Windows, whose names hold no C0 controls, the others).
extern const char* const kHostileName;
// Where a text the ui was shown holds such a character raw; npos for none.
std::size_t RawControlAt(const TText& text);
// Every question, message and note the ui was shown, with nothing raw in it.
void ExpectShownSafely(const TScriptedUi& ui, const std::string& trace);

// `size` bytes of every value, none repeating within 256 bytes:
// byte i is (i * step + offset) mod 256.
std::string Sample(std::size_t size, unsigned step = 131, unsigned offset = 7);

// What every command, batch, sweep, setting-search and tool test starts from:
// English texts, the memoised derivations for the test's life, a scratch
// folder, and requests for the files in it.
class CommandFixture : public ::testing::Test {
 protected:
  static constexpr int kAes128 = 0;

  // `folderTail` (UTF-8) ends the scratch folder's name (TTempFolder).
  explicit CommandFixture(const std::string& folderTail = "");

  // Works on `file` in the folder with `password` given twice; `output` (a
  // name in the folder) makes a new file instead of replacing `file` in place.
  TCommandRequest Request(const std::string& file, int cipher = kAes128,
                          const TText& password = u"hemligt", const std::string& output = "") const;
  // Removes everything the folder holds.
  void Clear() const;
  // What the encrypted file `name` in the folder decrypts to with the
  // fixture's password and `cipher`; empty when it does not decrypt.
  std::string DecryptedContentOf(const std::string& name, int cipher = kAes128) const;

  TMemoisedDerivations memoised;
  TTempFolder folder;
};

/*
 * Runs verify and then the requested kinds of decryption on one encrypted file and lists in Broken
 * the rules they violated. Each run gets a fresh memory file system holding that file and a fresh
 * TYesUi. The first outcome and the first decrypted bytes become the measure for the runs after
 * them. The file system wrapper records names so that stray files are found afterwards. The runs
 * share a global cache of check blocks that is cleared on entry, so calls of RunDecryptCommands
 * must not overlap.
 */
#include "DecryptRuns.h"

#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <set>

#include "SampleKeys.h"
#include "base/Utf8.h"
#include "commands/CommandKey.h"
#include "commands/CommandUi.h"
#include "engine/EncryptedHeader.h"
#include "engine/FileFormat.h"
#include "engine/FinalBlock.h"

namespace {

const TText kEncryptedName = u"C:\\Samples\\report.enc";
const TText kOutputName = u"C:\\Samples\\report.out";

// Answers Yes and counts what it was shown.
class TYesUi : public TCommandUi, public TProgress {
 public:
  // BeginWork raises BusyDepth and CommandEnded lowers it, so a balanced command leaves 0;
  // WorkEnded does not count.
  int Errors = 0, BusyDepth = 0;
  bool ProgressOutOfRange = false;

  void ShowPhase(TCommandPhase) override {}
  void StillWorking() override {}
  bool Confirm(TQuestion, const TText&) override { return true; }
  void ErrorBox(const TText&, const std::string&) override { ++Errors; }
  void InfoBox(const TText&) override {}
  void BeginWork() override { ++BusyDepth; }
  void WorkEnded() override {}
  void CommandEnded() override { --BusyDepth; }
  TProgress* Progress() override { return this; }
  void Report(int percent, int) override {
    if (percent < 0 || percent > 100) ProgressOutOfRange = true;
  }
};

// A memory file system that remembers every name a command created or moved a
// file to, so that afterwards every file there is can be listed.
class TNameRecordingFileSystem : public TFileSystem {
 public:
  TMemoryFileSystem Files;
  std::set<TText> Names;

  std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) override {
    Names.insert(path);
    return std::make_unique<TRecordingFile>(*this, Files.Open(path, mode), path);
  }
  bool FileExists(const TText& path) override { return Files.FileExists(path); }
  TPathKind KindOf(const TText& path) override { return Files.KindOf(path); }
  TFileStamp StampOf(const TText& path) override { return Files.StampOf(path); }
  std::unique_ptr<TFolder> OpenFolder(const TText& folder) override {
    return std::make_unique<TPrefixFolder>(*this, folder);
  }

  // Names keeps a name after its file is moved or deleted, so the list is filtered here. A command
  // that opens report.enc and a work file and then moves the work file to report.out has recorded
  // three names, of which two exist.
  std::set<TText> ExistingFiles() {
    std::set<TText> existing;
    for (const TText& name : Names)
      if (Files.FileExists(name)) existing.insert(name);
    return existing;
  }

 private:
  // Every open file passes through here too: renames through a handle would
  // otherwise reach the memory file system without a word.
  class TRecordingFile : public TFile {
   public:
    TRecordingFile(TNameRecordingFileSystem& fs, std::unique_ptr<TFile> inner, const TText& path)
        : fs_(fs), inner_(std::move(inner)), path_(path) {}
    std::size_t Read(void* buffer, std::size_t size) override { return inner_->Read(buffer, size); }
    int64_t Size() override { return inner_->Size(); }
    int64_t Position() override { return inner_->Position(); }
    void Write(const void* data, std::size_t size) override { inner_->Write(data, size); }
    void Seek(int64_t position) override { inner_->Seek(position); }
    void Flush() override { inner_->Flush(); }
    void Close() override { inner_->Close(); }
    TFileStamp Stamp() override { return inner_->Stamp(); }
    std::unique_ptr<TFile> Reopen() override {
      return std::make_unique<TRecordingFile>(fs_, inner_->Reopen(), path_);
    }
    void MoveTo(const TText& to) override {
      // Recorded before the move, so that the name is known even if the move throws part way;
      // path_ changes only once it has succeeded.
      fs_.Names.insert(SplitPath(path_).Folder + to);
      inner_->MoveTo(to);
      path_ = SplitPath(path_).Folder + to;
    }
    void DeleteAndClose() override { inner_->DeleteAndClose(); }
    void ReplaceWith(TFile& replacement, const TText& asideName) override {
      fs_.Names.insert(SplitPath(path_).Folder + asideName);
      // The inner file is handed the inner replacement, not its wrapper; a file that did not come
      // from this wrapper makes the cast throw std::bad_cast. Afterwards the replacement stands
      // under this file's path.
      auto& other = dynamic_cast<TRecordingFile&>(replacement);
      inner_->ReplaceWith(*other.inner_, asideName);
      other.path_ = path_;
    }
    unsigned CopyProtectionFrom(TFile& source) override {
      return inner_->CopyProtectionFrom(*dynamic_cast<TRecordingFile&>(source).inner_);
    }

   private:
    TNameRecordingFileSystem& fs_;
    std::unique_ptr<TFile> inner_;
    // Needed for its folder: MoveTo and ReplaceWith get bare names, which are joined to it to make
    // the full path that Names holds.
    TText path_;
  };
};

struct TRunKind {
  const char* Name;
  bool Verify;
  bool WithOutputName;
};

const TRunKind kVerify = {"verify", true, false};

TRunKind KindOf(TDecryptStart start) {
  return start == TDecryptStart::InPlace ? TRunKind{"decrypt in place", false, false}
                                         : TRunKind{"decrypt -o", false, true};
}

std::string Describe(const std::set<TText>& names) {
  std::string text;
  for (const TText& name : names) text += (text.empty() ? "" : ", ") + Utf8FromText(name);
  return "{" + text + "}";
}

// The runs of one file decrypt the same body with the same key, so each check
// block they need is computed by its first run and taken from here by the
// others; the cache holds one file's blocks and is emptied for the next file.
struct TCheckBlockCache {
  std::mutex Guard;
  // Bytes 0 to 15 of an entry are the digest, 16 to 63 the key padded with zeros, and the rest the
  // check block. A lookup compares the first 64 bytes.
  std::vector<std::array<uint8_t, 16 + 48 + CheckBlockSize>> Entries;

  static void Derive(const uint8_t digest[16], const uint8_t* key, int32_t keyLength,
                     uint8_t block[CheckBlockSize]);
};
TCheckBlockCache g_checkBlocks;

void TCheckBlockCache::Derive(const uint8_t digest[16], const uint8_t* key, int32_t keyLength,
                              uint8_t block[CheckBlockSize]) {
  std::array<uint8_t, 16 + 48 + CheckBlockSize> entry{};
  std::memcpy(entry.data(), digest, 16);
  // A key may be at most 48 bytes long; after one of 16 bytes the other 32 stay zero from entry{},
  // so that equal keys compare equal.
  std::memcpy(entry.data() + 16, key, std::size_t(keyLength));
  // Held through the derivation as well: a second thread that asks for the same block waits here
  // and then finds it instead of computing it again.
  const std::lock_guard<std::mutex> lock(g_checkBlocks.Guard);
  for (const auto& known : g_checkBlocks.Entries) {
    if (std::memcmp(known.data(), entry.data(), 16 + 48) != 0) continue;
    std::memcpy(block, known.data() + 16 + 48, CheckBlockSize);
    return;
  }
  DeriveCheckBlock(digest, key, keyLength, block);
  std::memcpy(entry.data() + 16 + 48, block, CheckBlockSize);
  g_checkBlocks.Entries.push_back(entry);
}

// Installs the cache for the runs of one file.
struct TCachedCheckBlocks {
  TCachedCheckBlocks() {
    g_checkBlocks.Entries.clear();
    SetCommandCheckBlockDeriver(TCheckBlockCache::Derive);
  }
  // Runs on every way out of RunDecryptCommands, exceptions included, so that Derive does not stay
  // installed for other commands.
  ~TCachedCheckBlocks() { SetCommandCheckBlockDeriver(nullptr); }
};

}  // namespace

const char* OutcomeName(TCommandOutcome outcome) {
  switch (outcome) {
    case TCommandOutcome::Done: return "Done";
    case TCommandOutcome::Cancelled: return "Cancelled";
    case TCommandOutcome::Refused: return "Refused";
    case TCommandOutcome::Rejected: return "Rejected";
    case TCommandOutcome::Failed: return "Failed";
    case TCommandOutcome::Stopped: return "Stopped";
    case TCommandOutcome::NotStarted: return "NotStarted";
  }
  return "?";
}

TDecryptRuns RunDecryptCommands(const TMemoryBytes& encrypted, int cipherIndex,
                                std::initializer_list<TDecryptStart> starts) {
  const TCachedCheckBlocks cachedCheckBlocks;
  TDecryptRuns result;
  const bool signature = BeginsWithSignature(encrypted.data(), encrypted.size());
  const int blockSize = CipherBlockSize(CipherItems[cipherIndex].Cipher);
  bool first = true, plainKnown = false;
  // Verify comes first, so its outcome is the one the decryptions are held to. Should it throw,
  // first stays true and the next run that returns sets result.Outcome.
  std::vector<TRunKind> kinds = {kVerify};
  for (const TDecryptStart start : starts) kinds.push_back(KindOf(start));

  for (const TRunKind& kind : kinds) {
    const auto broken = [&](const std::string& rule) {
      result.Broken.push_back(std::string(kind.Name) + ": " + rule);
    };
    TNameRecordingFileSystem fs;
    fs.Files.Put(kEncryptedName, encrypted);
    // Put goes past the wrapper's Open, so the name is added by hand; otherwise a command that
    // refuses the file before opening it would seem to leave nothing behind.
    fs.Names.insert(kEncryptedName);
    TYesUi ui;
    TCommandRequest request;
    request.FileName = kEncryptedName;
    request.Password = request.RepeatPassword = TextFromUtf8(SamplePassword);
    request.CipherIndex = cipherIndex;
    if (kind.WithOutputName) request.OutputName = kOutputName;

    TCommandOutcome outcome;
    try {
      outcome =
          RunCommand(kind.Verify ? TCommandKind::Verify : TCommandKind::Decrypt, ui, fs, request);
    } catch (const std::exception& error) {
      broken(std::string("the command threw: ") + error.what());
      continue;
    }

    if (first) {
      result.Outcome = outcome;
      first = false;
    } else if (outcome != result.Outcome) {
      broken(std::string(OutcomeName(outcome)) + ", where verify gave " +
             OutcomeName(result.Outcome));
    }
    const bool done = outcome == TCommandOutcome::Done;
    // Cancelled, Failed, Stopped and NotStarted break the rule, since the user here answers Yes to
    // everything and the files are in memory.
    if (!done && outcome != TCommandOutcome::Rejected && outcome != TCommandOutcome::Refused)
      broken(std::string("outcome ") + OutcomeName(outcome));
    // The two must be opposite: refused without the signature, not refused with it. Equal values
    // mean that one of these cases went wrong, and signature tells which.
    if ((outcome == TCommandOutcome::Refused) == signature)
      broken(signature ? "refused a file with the signature"
                       : "did not refuse a file without the signature");
    // A finished command shows no error box, any other outcome exactly one: Rejected with 0 or 2
    // boxes is reported.
    if (done ? ui.Errors != 0 : ui.Errors != 1)
      broken(std::to_string(ui.Errors) + " error messages, and " + OutcomeName(outcome));
    if (ui.BusyDepth != 0) broken("the busy state was not left");
    if (ui.ProgressOutOfRange) broken("a percentage outside 0..100");

    const std::set<TText> files = fs.ExistingFiles();
    const bool unchanged =
        fs.Files.FileExists(kEncryptedName) && fs.Files.Get(kEncryptedName) == encrypted;
    // A verify or an unsuccessful decryption must leave the file system as it found it, with no
    // work file left over. There is no plain text to compare, so the run ends here.
    if (!done || kind.Verify) {
      if (files != std::set<TText>{kEncryptedName} || !unchanged)
        broken("left " + Describe(files) + (unchanged ? "" : ", the encrypted file changed"));
      continue;
    }
    const TText resultName = kind.WithOutputName ? kOutputName : kEncryptedName;
    const std::set<TText> expected = kind.WithOutputName
                                         ? std::set<TText>{kEncryptedName, kOutputName}
                                         : std::set<TText>{kEncryptedName};
    // With an output name the encrypted file must survive unchanged beside the result; in place
    // the result takes its name, so a change is expected and not reported.
    if (files != expected || (kind.WithOutputName && !unchanged)) {
      broken("left " + Describe(files) +
             (kind.WithOutputName && !unchanged ? ", the encrypted file changed" : ""));
      continue;
    }
    const TMemoryBytes& plain = fs.Files.Get(resultName);
    // Plain is filled by the first decryption that gets this far, and stays empty when none does.
    if (!plainKnown) {
      result.Plain = plain;
      plainKnown = true;
    } else if (plain != result.Plain) {
      broken("wrote other bytes than the decryption before it");
    }
    // Works back from the result: the size that encrypting this many bytes would give must equal
    // the size of the input, which shows up bytes lost or added.
    const int64_t expectedSize = EncryptedFileSize(int64_t(plain.size()), blockSize);
    if (int64_t(encrypted.size()) != expectedSize)
      broken("decrypted " + std::to_string(plain.size()) + " bytes from a file of " +
             std::to_string(encrypted.size()) + " bytes; that many make a file of " +
             std::to_string(expectedSize));
  }
  return result;
}

/*
 * Carries out the steps a command is made of: deriving the key, running the engine, checking an
 * encrypted file and reporting the end. A request's password becomes a TCommandKey, either
 * directly or through a TSharedKey that keeps derived keys under a mutex. That key then drives
 * TransformFile, whose output goes to a sink that digests or compares it, so both checks write no
 * plain text to a file. A stop travels as TStopRequested from a progress report out through the
 * engine to the code that reports failures. The key deriver is the one setting shared by the whole
 * process.
 */
#include "commands/CommandSteps.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "base/ShownName.h"
#include "base/Wipe.h"
#include "commands/CommandCheckBlock.h"
#include "commands/FileProblemText.h"
#include "engine/EncryptedHeader.h"
#include "engine/FileDigest.h"
#include "engine/FileFormat.h"
#include "engine/FileTransform.h"
#include "engine/FinalBlock.h"
#include "engine/TeeStreams.h"
#include "platform/Language.h"
#include "platform/Toolz.h"

TCommandRequest::~TCommandRequest() {
  // SecureWipe takes bytes while size() counts char16_t units, so 8 units are 16 bytes. The test
  // for empty keeps the address of a first character from being taken where there is none.
  for (TText* text : {&Password, &RepeatPassword})
    if (!text->empty()) SecureWipe(&(*text)[0], text->size() * sizeof(char16_t));
}

// The key keeps a pointer to the item, not a copy, so the item must outlive it. Cipher and Length
// repeat the item's values and are set here together, which keeps the three in step.
void TCommandKey::SetItem(const TCipherItem& item) {
  Item = &item;
  Cipher = item.Cipher;
  Length = int32_t(item.KeyBytes);
}

namespace {

// Read without a lock by each derivation, so a replacement belongs before commands start on other
// threads.
TKeyDeriver g_keyDeriver = DeriveKeyForItem;

}  // namespace

void SetCommandKeyDeriver(TKeyDeriver deriver) {
  // Null puts the standard derivation back, so g_keyDeriver is never null and can be called
  // untested.
  g_keyDeriver = deriver != nullptr ? deriver : DeriveKeyForItem;
}

TKeyDeriver CommandKeyDeriver() {
  return g_keyDeriver;
}

void ClearLines(TCommandUi& ui) {
  ui.ShowPhase(TCommandPhase::Idle);
}

namespace {

// Leaves the derived bytes in key.Bytes and the phase at Idle. SetItem must come first, since the
// deriver is called with *key.Item.
void DeriveKeyOfRequest(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key) {
  ui.ShowPhase(TCommandPhase::CreatingKey);
  key.SetItem(CipherItems[request.CipherIndex]);
  TByteString password = ToByteString(request.Password);
  // The derivation takes a second or more; it runs on a thread of its own so
  // the window stays painted and movable meanwhile. Its arithmetic is integer
  // only, so the thread's floating-point settings cannot change a bit.
  const TKeyDeriver derive = g_keyDeriver;
  // The task is shared because two places may run it: the worker thread, or this thread when none
  // could be started. It refers to `key` and `password` rather than copying them, so both must
  // live until it has ended.
  const auto task = std::make_shared<std::packaged_task<void()>>(
      [derive, &key, &password] { derive(*key.Item, password, key.Bytes); });
  // The future is taken before the task can run; it tells when the derivation is over and carries
  // any exception out of it.
  std::future<void> done = task->get_future();
  try {
    std::thread worker([task] { (*task)(); });
    while (done.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready)
      ui.StillWorking();
    // The future can be ready a moment before the thread has ended, and a std::thread that is
    // still joinable when destroyed ends the program.
    worker.join();
  } catch (const std::system_error&) {
    // No thread to be had: the window waits.
    (*task)();
  }
  // The wipe stands before get(), which throws again whatever the derivation threw; this way the
  // password's byte copy is wiped in that case too.
  if (!password.empty()) SecureWipe(&password[0], password.size());
  done.get();
  ClearLines(ui);
}

}  // namespace

// Keeps one derived key, that of the last setting asked for: requests for settings 1, 1, 2, 1
// derive three times. The lock is held through the derivation, so a second caller waits and then
// copies the finished key instead of deriving it again.
void TSharedKey::CopyTo(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // The setting alone is compared, not the password, so requests that share this object must have
  // the same password.
  if (cipherIndex_ != request.CipherIndex) {
    DeriveKeyOfRequest(ui, request, key_);
    cipherIndex_ = request.CipherIndex;
    ++derivations_;
  }
  key.CopyFrom(key_);
  key.Item = key_.Item;
}

void TSharedKey::CopyAllTo(TCommandUi& ui, const TCommandRequest& request, TSettingKeys& keys) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // These keys are kept apart from the single key of CopyTo, and neither fills the other. The flag
  // is set after Derive returns, so a derivation that throws is tried again at the next call.
  if (!allDerived_) {
    derivations_ += all_.Derive(ui, request);
    allDerived_ = true;
  }
  keys.CopyFrom(all_);
}

void DeriveCommandKey(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key) {
  // Both ways fill `key` with bytes of its own caller; the shared way may do so without deriving
  // anything.
  if (request.SharedKey != nullptr)
    request.SharedKey->CopyTo(ui, request, key);
  else
    DeriveKeyOfRequest(ui, request, key);
}

void StopIfRequested(TCommandUi& ui) {
  if (ui.StopRequested()) throw TStopRequested();
}

void TStoppableProgress::Report(int percent, int kind) {
  // The report is shown before the stop is looked at. With nowhere to show it, the stop still
  // works, as the test for null covers the first line alone.
  if (shown_ != nullptr) shown_->Report(percent, kind);
  StopIfRequested(ui_);
}

bool RunEngine(TCommandUi& ui, const TCommandKey& key, TDirection direction, TByteSource& source,
               TByteSink& sink, int32_t startOffset, TProgress* shown) {
  // The engine knows nothing of the ui: a stop reaches it as an exception thrown from its own
  // progress report, so a stop takes effect at the next report and leaves through TransformFile.
  TStoppableProgress progress(ui, shown);
  return TransformFile(key, direction, &progress, source, sink, startOffset);
}

// Judges by size alone, before any decryption. With a block of 16, a body of 16 is too short, 32
// is possible and 40 is not, since 8 bytes are left over.
bool HasImpossibleBodySize(int64_t fileSize, const TCipherItem& item) {
  const int64_t body = fileSize - HeaderSize;
  const int64_t block = CipherBlockSize(item.Cipher);
  // A header with nothing after it counts as possible. A file shorter than the header gives a
  // negative body and is caught by the next line.
  if (body == 0) return false;
  return body < 2 * block || body % block != 0;
}

// Decrypts the whole body into an MD5 sink, derives a check block from that digest and the key,
// and compares it with the stored one. The result is true only if the engine also found the body
// well formed. A stop during the run throws TStopRequested rather than returning false.
bool EncryptedFileMatches(TCommandUi& ui, TFile& encrypted, const TCommandKey& key) {
  const TStoredCheckBlock stored = ReadCheckBlock(encrypted);
  // An incomplete check block or an impossible size settles the answer at once and spares the run
  // through the whole file.
  if (!stored.Complete) return false;
  if (HasImpossibleBodySize(encrypted.Size(), *key.Item)) return false;
  TMD5Sink digestSink;
  const bool wellFormed =
      RunEngine(ui, key, TDirection::Decrypt, encrypted, digestSink, HeaderSize);
  uint8_t digest[MD5DigestSize], computed[CheckBlockSize];
  digestSink.Final(digest);
  DeriveCommandCheckBlock(digest, key.Bytes, int32_t(key.Item->KeyBytes), computed);
  return wellFormed && stored.Agrees(computed);
}

namespace {

// Takes the first `limit` bytes of a source, then ends.
class TLimitedSource : public TByteSource {
 public:
  TLimitedSource(TByteSource& inner, int64_t limit) : inner_(inner), limit_(limit) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const int64_t left = limit_ - done_;
    if (left <= 0) return 0;
    // Asks for no more than what is left, so the inner source is never read past the limit. The
    // count goes by what was really read, which may be less.
    const std::size_t n = inner_.Read(buffer, std::size_t(std::min<int64_t>(left, int64_t(size))));
    done_ += int64_t(n);
    return n;
  }
  // Size and Position count the header as if it were in front, to agree with the HeaderSize start
  // offset given to the engine. With a limit of 96, both are HeaderSize + 96 once everything is
  // read.
  int64_t Size() override { return HeaderSize + limit_; }
  int64_t Position() override { return HeaderSize + done_; }

 private:
  TByteSource& inner_;
  int64_t limit_, done_ = 0;
};

// Counts how many bytes written agree with `expected` from its start.
class TPrefixSink : public TByteSink {
 public:
  explicit TPrefixSink(TByteSource& expected) : expected_(expected) {}
  void Write(const void* data, std::size_t size) override {
    // After the first difference nothing more is counted, so Matched stays the length of an
    // unbroken common beginning.
    if (differs_) return;
    std::vector<uint8_t> there(size);
    const std::size_t n = expected_.Read(there.data(), size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::size_t same = 0;
    while (same < n && bytes[same] == there[same]) ++same;
    Matched += int64_t(same);
    // A short read counts as a difference too: if 16 bytes are written and 10 are left to compare
    // with, at most 10 match and the counting ends.
    differs_ = same < size;
  }
  int64_t Matched = 0;

 private:
  TByteSource& expected_;
  bool differs_ = false;
};

}  // namespace

// Tells whether a possibly cut-off encrypted file decrypts to the beginning of `plain`. With a
// block of 16 and a body of 100 there are 6 whole blocks, so `blocks` is 4: the engine gets 96
// bytes, the last 4 are ignored, and 64 decrypted bytes are compared.
bool IsBeginningOfEncryptionOf(TFile& encrypted, const TCommandKey& key, TFile& plain) {
  const int64_t block = CipherBlockSize(key.Item->Cipher);
  const int64_t body = encrypted.Size() - HeaderSize;
  // C0, the whole blocks, and one more that the engine takes for the final
  // block: what it makes of that one is left out.
  const int64_t blocks = body / block - 2;
  // Fewer than three whole blocks leave nothing to compare, and that is answered with false, not
  // taken as a match.
  if (blocks < 1) return false;
  encrypted.Seek(HeaderSize);
  plain.Seek(0);
  // The two extra blocks are C0 and the one the engine treats as final. The cut may fall anywhere
  // in the encryption, so the engine's verdict on that last block says nothing and is dropped
  // below.
  TLimitedSource source(encrypted, (blocks + 2) * block);
  TPrefixSink prefix(plain);
  (void)TransformFile(key, TDirection::Decrypt, nullptr, source, prefix, HeaderSize);
  // A plain file shorter than the decrypted part sets the goal: with 64 bytes decrypted and 50 in
  // the file, 50 must match.
  const int64_t wanted = std::min(blocks * block, plain.Size());
  // Matched is capped because bytes made from the final block may happen to agree as well. An
  // empty plain file makes `wanted` 0 and gives false.
  return wanted > 0 && std::min(prefix.Matched, blocks * block) == wanted;
}

void ShowSpeedReport(TCommandUi& ui, int64_t bytes, uint32_t startTick, uint32_t endTick,
                     TCommandKind kind, const TText& note) {
  // The difference is taken modulo 2^32, so a tick counter that passed zero once during the work
  // does no harm.
  const uint32_t milliseconds = endTick - startTick;
  const double speed =
      milliseconds == 0 ? 0.0 : double(bytes) / 1024 / 1024 / (double(milliseconds) / 1000);
  const TText number = FormatTwoDecimals(speed);
  if (kind == TCommandKind::Encrypt)
    ui.DoneBox(PickText(u"Klart! Hastighet för krypteringen: " + number + u" MB / sekund.",
                        u"Done! Speed for the encryption: " + number + u" MB / second."),
               note);
  else
    ui.DoneBox(PickText(u"Klart! Hastighet för dekrypteringen: " + number + u" MB / sekund.",
                        u"Done! Speed for the decryption: " + number + u" MB / second."),
               note);
}

bool RemoveWorkFile(TCommandUi& ui, TWorkFile& work) {
  if (work.Discard()) return true;
  const TText name = ShownName(work.Name());
  ui.ErrorBox(PickText(u"Den temporära filen kunde inte tas bort: " + name,
                       u"The temporary file could not be removed: " + name),
              "");
  return false;
}

TCommandOutcome ReportFailureAndCleanUp(TCommandUi& ui, TWorkFile& work,
                                        const std::exception& error, const TText& intactSv,
                                        const TText& intactEn) {
  // No percentage of the failed phase stays in view behind the message.
  ClearLines(ui);
  // The result is kept for later: the work file is named in the message only if it could not be
  // removed.
  const bool removed = work.Discard();
  const bool stopped = dynamic_cast<const TStopRequested*>(&error) != nullptr;
  TText text;
  if (stopped)
    text = PickText(u"Avbrutet.", u"Stopped.");
  else if (const auto* fileError = dynamic_cast<const TFileError*>(&error))
    text = FileProblemText(*fileError);
  else
    text = PickText(u"Ett fel uppstod.", u"An error occurred.");
  text += u" " + PickText(intactSv, intactEn);
  if (!removed)
    text += PickText(u" Den ofullständiga temporära filen kunde inte tas bort; ta bort den själv: ",
                     u" The incomplete temporary file could not be removed; delete it yourself: ") +
            ShownName(work.Name());
  // A stop has no technical cause to add: "Stopped." says it in the run's language.
  ui.ErrorBox(text, stopped ? std::string() : std::string(error.what()));
  return stopped ? TCommandOutcome::Stopped : TCommandOutcome::Failed;
}

void FlushFolderOrWarn(TCommandUi& ui, TFolder& folder, const TText& name) {
  try {
    folder.Flush();
  } catch (const TFileError& error) {
    ui.ErrorBox(PickText(u"Filen är klar som " + name +
                             u", men mappen kunde inte skrivas till disken. Ett strömavbrott "
                             u"inom kort kan ångra ändringen.",
                         u"The file is done as " + name +
                             u", but its folder could not be written to the disk. A power cut "
                             u"in the next moments could undo the change."),
                error.what());
  }
}

// Returns text to append, hence the leading space. The group alone gives a full note of its own;
// after other lost parts it becomes a second sentence, "Nor could it be given ...".
TText ProtectionLossText(unsigned lost, const TText& resultName) {
  if (lost == ProtectionKept) return TText();
  const struct {
    unsigned Part;
    const char16_t* Swedish;
    const char16_t* English;
  } kParts[] = {
      {ProtectionOwner, u"ägare", u"owner"},
      {ProtectionAccessList, u"åtkomstlista", u"access list"},
      {ProtectionExtended, u"utökade attribut", u"extended attributes"},
      {ProtectionAttributes, u"filattribut", u"file attributes"},
  };
  TText sv, en;
  for (const auto& part : kParts) {
    if (!(lost & part.Part)) continue;
    sv += (sv.empty() ? u" " : u", ") + TText(part.Swedish);
    en += (en.empty() ? u" " : u", ") + TText(part.English);
  }
  TText text;
  if (!sv.empty())
    text = PickText(u" Observera: " + resultName + u" kunde inte få originalets" + sv +
                        u"; den har dina egna i stället. Kontrollera vem som kan läsa den.",
                    u" Note: " + resultName + u" could not be given the original's" + en +
                        u"; it has your own instead. Check who can read it.");
  // The group it has instead is another one (yours, or its folder's), which
  // the copy gives no rights.
  if (lost & ProtectionGroup)
    text += sv.empty() ? PickText(u" Observera: " + resultName +
                                      u" kunde inte få originalets grupp, så gruppen den har i "
                                      u"stället har ingen åtkomst till den.",
                                  u" Note: " + resultName +
                                      u" could not be given the original's group, so the group it "
                                      u"has instead has no access to it.")
                       : PickText(
                             u" Den kunde inte heller få originalets grupp, så gruppen den "
                             u"har i stället har ingen åtkomst till den.",
                             u" Nor could it be given the original's group, so the group it "
                             u"has instead has no access to it.");
  return text;
}

bool ReportResultFolderMoved(TCommandUi& ui, TCommandJob& job) {
  // An exception of kind Changed is the only way to true; the message then gives the name at which
  // the result is not to be found.
  try {
    job.CheckResultFolderStillNamed();
    return false;
  } catch (const TFileError& error) {
    // A check that could not be made says nothing against the result, which
    // went into place in the folder that was held.
    if (error.Kind != TFileErrorKind::Changed) return false;
    ui.ErrorBox(
        PickText(u"Resultatet är klart, men dess mapp flyttades eller ersattes av ett "
                 u"annat program under arbetet: det ligger i den flyttade mappen och "
                 u"inte under namnet " +
                     job.ResultName() + u". Inget i den mapp som nu har det namnet har rörts.",
                 u"The result is done, but its folder was moved or replaced by another "
                 u"program while the command ran: it is in the folder that was moved, "
                 u"not at the name " +
                     job.ResultName() +
                     u". Nothing in the folder that now has that name was touched."),
        error.what());
    return true;
  }
}

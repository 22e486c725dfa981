// Steps shared by the encrypt and decrypt commands.
#pragma once

#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "commands/CommandJob.h"
#include "commands/CommandKey.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"
#include "commands/SettingKeys.h"
#include "commands/WorkFile.h"
#include "crypto/CipherItems.h"
#include "engine/CipherKey.h"
#include "platform/FileSystem.h"

// The key of a batch: every file of a batch has the same password and
// setting, so the first file that needs the key derives it, the others wait
// for it and copy it. Wiped when the batch ends.
class TSharedKey {
 public:
  TSharedKey() = default;
  TSharedKey(const TSharedKey&) = delete;
  TSharedKey& operator=(const TSharedKey&) = delete;
  void CopyTo(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key);
  // The keys of every setting, for files that find their setting themselves.
  void CopyAllTo(TCommandUi& ui, const TCommandRequest& request, TSettingKeys& keys);
  // How many times the key was derived (once per batch, unless no file needed it).
  int Derivations() const { return derivations_; }

 private:
  std::mutex mutex_;
  int cipherIndex_ = -1;
  int derivations_ = 0;
  TCommandKey key_;
  bool allDerived_ = false;
  TSettingKeys all_;
};

// Key derivation as the commands call it. Tests that run many commands with
// the same password install a memoising one; nullptr restores the real one.
using TKeyDeriver = void (*)(const TCipherItem& item, const TByteString& password, uint8_t* key);
void SetCommandKeyDeriver(TKeyDeriver deriver);
TKeyDeriver CommandKeyDeriver();

// "Creating key..." phase, or the batch's key when the request shares one.
void DeriveCommandKey(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key);

// The phase is over; nothing is shown until the next.
void ClearLines(TCommandUi& ui);

// Thrown between steps once a stop was asked for: by the user, or by the tool
// itself when its standard output or error was lost (the front end names which).
class TStopRequested : public std::runtime_error {
 public:
  TStopRequested() : std::runtime_error("stopped on request") {}
};
void StopIfRequested(TCommandUi& ui);

// The ui's progress, which also ends the work (TStopRequested) at the next
// report once the user asked to stop.
// `shown` shows the reports in place of the ui's progress.
class TStoppableProgress : public TProgress {
 public:
  explicit TStoppableProgress(TCommandUi& ui, TProgress* shown = nullptr)
      : ui_(ui), shown_(shown != nullptr ? shown : ui.Progress()) {}
  void Report(int percent, int kind) override;

 private:
  TCommandUi& ui_;
  TProgress* shown_;
};

// Runs the engine of the key's cipher item (engine/FileTransform.h: buffered
// streams, and a fresh first block when encrypting); false for a body that no
// encryption can have written (see TransformStreamAES).
// `shown`: as for TStoppableProgress.
[[nodiscard]] bool RunEngine(TCommandUi& ui, const TCommandKey& key, TDirection direction,
                             TByteSource& source, TByteSink& sink, int32_t startOffset,
                             TProgress* shown = nullptr);

// An encrypted file of this size cannot have been written with this block
// size: its body is not C0, whole blocks and the final block.
[[nodiscard]] bool HasImpossibleBodySize(int64_t fileSize, const TCipherItem& item);

// Decrypts an encrypted file (read from a reader of its own) without writing
// anything and tells whether its content matches its check block under this key.
[[nodiscard]] bool EncryptedFileMatches(TCommandUi& ui, TFile& encrypted, const TCommandKey& key);

// The whole blocks of an encrypted body that follow C0 decrypt under this key
// to the first bytes of `plain`: the file is the beginning (or all) of an
// encryption of that plain file. Tells an interrupted encryption of an intact
// file from other leftovers.
[[nodiscard]] bool IsBeginningOfEncryptionOf(TFile& encrypted, const TCommandKey& key,
                                             TFile& plain);

// "Done! Speed for the ..." box; `note` follows it (what could not be kept).
void ShowSpeedReport(TCommandUi& ui, int64_t bytes, uint32_t startTick, uint32_t endTick,
                     TCommandKind kind, const TText& note = TText());

// After the result took its name: true, with a message, when another program
// moved the result's folder away meanwhile, so the result is not at the name
// given (it is in the folder that was moved, and nothing else was touched).
[[nodiscard]] bool ReportResultFolderMoved(TCommandUi& ui, TCommandJob& job);

// Removes the work file after the user answered No; when that fails, says
// where it is and returns false.
bool RemoveWorkFile(TCommandUi& ui, TWorkFile& work);

// After a failure that left the user's file intact: the command's own work
// file goes, and the message says what happened, that `intactSv`/`intactEn`
// (the user's file is unchanged), and names the work file if it stayed.
// Returns Stopped for a stop the user asked for, Failed otherwise.
TCommandOutcome ReportFailureAndCleanUp(TCommandUi& ui, TWorkFile& work,
                                        const std::exception& error, const TText& intactSv,
                                        const TText& intactEn);

// A move that has happened is reported as done even when its folder could not
// be put on the disk; the user is told that a power cut could still undo it.
void FlushFolderOrWarn(TCommandUi& ui, TFolder& folder, const TText& name);

// The parts of the original's protection that the result could not be given,
// as a sentence for the final message; empty when everything was kept.
TText ProtectionLossText(unsigned lost, const TText& resultName);

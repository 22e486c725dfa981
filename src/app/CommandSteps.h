// Steps shared by the encrypt and decrypt commands.
#pragma once

#include <cstdint>
#include <exception>

#include "app/CommandUi.h"
#include "app/Commands.h"
#include "crypto/CipherItems.h"
#include "util/FileSystem.h"

// The key of one command, wiped when the command ends.
struct TCommandKey {
  const TCipherItem* Item = nullptr;
  uint8_t Bytes[48] = {};
  ~TCommandKey();
};

// Verify reads an encrypted file and writes nothing.
enum class TCommandKind { Encrypt, Decrypt, Verify };

// The checks every command makes before it touches anything, in their fixed
// order; the first failure is shown and true is returned.
bool RefuseInvalidRequest(TCommandUi& ui, TFileSystem& fs, const TCommandRequest& request,
                          TCommandKind kind);

// Where the result is written first, and where it finally goes.
TText ResultName(const TCommandRequest& request);
TText WorkFileName(const TCommandRequest& request);

// Key derivation as the commands call it. Tests that run many commands with
// the same password install a memoising one; nullptr restores the real one.
using TKeyDeriver = void (*)(const TCipherItem& item, const TByteString& password, uint8_t* key);
void SetCommandKeyDeriver(TKeyDeriver deriver);

// "Creating key..." phase.
void DeriveCommandKey(TCommandUi& ui, const TCommandRequest& request, TCommandKey& key);

void ClearLines(TCommandUi& ui);
void ShowPhase(TCommandUi& ui, const TText& swedish, const TText& english);

// Runs the engine of the key's cipher item.
void RunEngine(TCommandUi& ui, const TCommandKey& key, TByteSource& source, TByteSink& sink,
               bool encrypt, int32_t startOffset);

// Decrypts an encrypted file without writing anything and tells whether its
// content matches its check block under this key.
bool EncryptedFileMatches(TCommandUi& ui, TFileSystem& fs, const TText& name,
                          const TCommandKey& key);

// The body of a new encrypted file decrypts to exactly the bytes of the plain
// file; `plainFingerprint` receives the fingerprint of the plain bytes compared.
bool EncryptedBodyDecryptsTo(TCommandUi& ui, TFileSystem& fs, const TText& name,
                             const TCommandKey& key, const TText& plainName,
                             uint64_t& plainFingerprint);

// The file holds `checkBlock` in its place.
bool StoredCheckBlockIs(TFileSystem& fs, const TText& name, const uint8_t checkBlock[16]);

// "Done! Speed for the ..." box.
void ShowSpeedReport(TCommandUi& ui, int64_t bytes, uint32_t startTick, uint32_t endTick,
                     TCommandKind kind);

// Removes a file the command made; false (and nothing thrown) when that fails.
bool RemoveQuietly(TFileSystem& fs, const TText& name);

// "An error occurred." with the technical cause.
void ShowGeneralError(TCommandUi& ui, const std::string& detail);

// Removes the command's work file; when that fails, says where it is.
void RemoveWorkFile(TCommandUi& ui, TFileSystem& fs, const TText& workName);

// After a failure that left the user's file intact: our own unfinished work
// file goes (if we created it: a file of that name that appeared meanwhile is
// not ours), and the error is shown.
void ReportFailureAndCleanUp(TCommandUi& ui, TFileSystem& fs, bool created,
                             const TText& workName, const std::exception& error);

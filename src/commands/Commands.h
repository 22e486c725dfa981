// The encrypt and decrypt commands, and the check the tool offers on its own.
#pragma once

#include "base/Types.h"
#include "commands/CommandUi.h"
#include "platform/FileSystem.h"

class TSharedKey;

// Verify reads an encrypted file and writes nothing.
enum class TCommandKind { Encrypt, Decrypt, Verify };

struct TCommandRequest {
  TText FileName;
  TText Password;
  TText RepeatPassword;
  int CipherIndex = 1;
  // Decrypt and verify: no setting was named (CipherIndex is not used); the
  // command finds the one that opens the file (commands/FindSetting.h).
  bool FindSetting = false;
  // Decrypt: when the file does not open with CipherIndex, the other settings
  // are tried, and one that opens it is offered to the user before the error.
  bool OfferOtherSettings = false;
  // Empty: work in place (temporary file, then replace the named file).
  // Otherwise the named file is left as it is and the result goes to this new file.
  TText OutputName;
  // The key of the batch this file belongs to (commands/Batch.h): derived by
  // the first file that needs it, copied by the others. Null: the command
  // derives its own.
  TSharedKey* SharedKey = nullptr;

  // Every copy of a request wipes its copy of the password when it goes.
  ~TCommandRequest();
};

enum class TCommandOutcome {
  Done,
  Cancelled,   // the user answered No; nothing changed
  Refused,     // validation failed; nothing changed
  Rejected,    // wrong password, wrong setting or damaged file
  Failed,      // a file operation failed; the message says where the data is
  Stopped,     // the user asked to stop; the message says where the data is
  NotStarted,  // a batch ended before this file (see TBatchEnd); nothing touched
};

// The one way into a command, for one file or each file of a batch. What the
// command's own steps do not catch (no memory for a name, say) came before
// anything was touched, and is reported as such.
[[nodiscard]] TCommandOutcome RunCommand(TCommandKind kind, TCommandUi& ui, TFileSystem& fs,
                                         const TCommandRequest& request);

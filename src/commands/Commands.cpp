#include "commands/Commands.h"

#include <exception>

#include "base/Wipe.h"
#include "commands/CommandBodies.h"
#include "platform/Language.h"

TCommandRequest::~TCommandRequest() {
  for (TText* text : {&Password, &RepeatPassword})
    if (!text->empty()) SecureWipe(&(*text)[0], text->size() * sizeof(char16_t));
}

TCommandOutcome RunCommand(TCommandKind kind, TCommandUi& ui, TFileSystem& fs,
                           const TCommandRequest& request) {
  try {
    switch (kind) {
      case TCommandKind::Encrypt: return EncryptCommand(ui, fs, request);
      case TCommandKind::Decrypt: return DecryptCommand(ui, fs, request);
      case TCommandKind::Verify: return VerifyCommand(ui, fs, request);
    }
  } catch (const std::exception& error) {
    ui.ErrorBox(PickText(u"Ett fel uppstod. Filen är oförändrad.",
                         u"An error occurred. The file is unchanged."),
                error.what());
  }
  return TCommandOutcome::Failed;
}

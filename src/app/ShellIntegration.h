// The Explorer context-menu command for files of every type. It is registered
// for the current user only, which needs no administrator rights; Windows
// shows the user's classes merged into HKEY_CLASSES_ROOT. Both operations
// report what really happened: success only when the registry holds the
// expected state.
#pragma once

#include "base/Types.h"
#include "platform/Registry.h"

struct TShellIntegrationResult {
  bool Succeeded;
  // In the interface language; an information text when Succeeded, else an error text.
  TText Message;
};

// Writes or overwrites the command that starts executablePath with the clicked
// file, and its caption in the interface language. Running it again repairs the
// entry after the program was moved or the language changed.
[[nodiscard]] TShellIntegrationResult AddShellIntegration(TRegistry& registry,
                                                          const TText& executablePath);

// Removes the user's entry. An entry for all users, left by an older
// installation, goes too when the rights allow it, and is reported otherwise.
[[nodiscard]] TShellIntegrationResult RemoveShellIntegration(TRegistry& registry);

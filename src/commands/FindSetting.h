// Finding the setting of an encrypted file, which the file does not record.
// Every setting's key is derived, and the final block of the body rules out,
// at the cost of one block each, nearly every setting that did not write it;
// the full check (the whole body decrypted and compared with the check block)
// then runs only for the settings left, the likeliest first.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "commands/CommandJob.h"
#include "commands/CommandKey.h"
#include "commands/CommandUi.h"
#include "commands/Commands.h"
#include "commands/SettingKeys.h"
#include "crypto/CipherItems.h"
#include "platform/FileSystem.h"

// The keys of every setting for the request's password: the batch's, or
// derived now.
void DeriveSettingKeys(TCommandUi& ui, const TCommandRequest& request, TSettingKeys& keys);

// The settings that could have written `encrypted`, to be tried in this order:
// those whose final block is exactly as the writer makes it (those with more
// bytes to match first: a lower count, more zeros), then those whose final
// block has a possible count but padding that is not zero; ties in the order
// of the list. A setting whose block size does not divide the
// body is left out without a key, and so is `tried` (the one already checked).
// An empty body has no final block: every setting is left in.
[[nodiscard]] std::vector<const TCipherItem*> RankSettings(TFile& encrypted,
                                                           const TSettingKeys& keys,
                                                           const TCipherItem* tried = nullptr);

// The first of `ranked` whose full check passes, decrypting each in `phase`
// and writing nothing; null when none does.
[[nodiscard]] const TCipherItem* FirstMatchingSetting(
    TCommandUi& ui, TCommandPhase phase, TFile& encrypted, const TSettingKeys& keys,
    const std::vector<const TCipherItem*>& ranked);

// The body's size rules out every setting the request may use: the named
// one, or, when the command may look for another, all five.
[[nodiscard]] bool BodySizeRulesOutRequest(const TCommandRequest& request, int64_t fileSize);

// The full check of one key in a decrypt: the body decrypted into the job's
// work file and compared with the check block; true when they match.
using TDecryptAttempt = std::function<bool(const TCommandKey& key)>;

// A decrypt without a setting named: the ranked settings are tried with
// `attempt`, each after the first in a fresh work file once the last one's
// output is removed, until one matches. Returns it (the ui is told), or null.
const TCipherItem* DecryptFindingSetting(TCommandUi& ui, TCommandJob& job,
                                         const TDecryptAttempt& attempt);

// A verify without a setting named: the setting that matches (the ui is
// told), or null.
const TCipherItem* VerifyFindingSetting(TCommandUi& ui, TCommandJob& job);

// A decrypt whose chosen setting (`tried`'s) did not open the file: its
// output is removed, the other settings are checked without writing, and one
// that opens the file is offered (OtherSettingQuestion). On Yes the ui is told
// and the file is decrypted with it by `attempt` into a fresh work file.
// Cancelled on No, Done when that decryption matched, Rejected otherwise.
[[nodiscard]] TCommandOutcome OfferOtherSetting(TCommandUi& ui, TCommandJob& job,
                                                const TCommandKey& tried,
                                                const TDecryptAttempt& attempt);

// The window's question once another setting than the chosen one opened the file.
TText OtherSettingQuestion(const TCipherItem& item);

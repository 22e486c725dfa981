#include "commands/FindSetting.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "commands/CommandKey.h"
#include "commands/CommandProgress.h"
#include "commands/CommandReports.h"
#include "commands/Commands.h"
#include "commands/Verification.h"
#include "engine/FileFormat.h"
#include "engine/FinalBlock.h"
#include "platform/Language.h"

void DeriveSettingKeys(TCommandUi& ui, const TCommandRequest& request, TSettingKeys& keys) {
  if (request.SharedKey != nullptr)
    request.SharedKey->CopyAllTo(ui, request, keys);
  else
    (void)keys.Derive(ui, request);
}

namespace {

// The last two blocks of the body for a block size of `block` bytes; false
// when they cannot be read whole.
bool ReadLastTwoBlocks(TFile& encrypted, int64_t size, int block, uint8_t* lastTwo) {
  encrypted.Seek(size - 2 * block);
  return encrypted.Read(lastTwo, std::size_t(2 * block)) == std::size_t(2 * block);
}

}  // namespace

std::vector<const TCipherItem*> RankSettings(TFile& encrypted, const TSettingKeys& keys,
                                             const TCipherItem* tried) {
  const int64_t size = encrypted.Size();
  std::vector<std::pair<const TCipherItem*, TFinalBlockReading>> candidates;
  for (const TCipherItem& item : CipherItems) {
    if (&item == tried || HasImpossibleBodySize(size, item)) continue;
    // An empty body has no final block; its check costs no pass.
    if (size == HeaderSize) {
      candidates.push_back({&item, {TFinalBlockFit::Exact, 0}});
      continue;
    }
    uint8_t lastTwo[32];
    if (ReadLastTwoBlocks(encrypted, size, CipherBlockSize(item.Cipher), lastTwo))
      candidates.push_back({&item, ReadFinalBlock(keys.Of(item), lastTwo)});
  }
  // Exact fits first, the one a wrong key was least likely to give first
  // among them: a wrong key fits exactly nearly only with the count b - 1,
  // which asks for no zeros, while the writer's count is followed by all the
  // zeros it asks for. Then the count-only fits; a tie keeps the order of the
  // list.
  const auto rank = [](const TFinalBlockReading& reading) {
    switch (reading.Fit) {
      case TFinalBlockFit::Exact: return 100 + reading.Matched;
      case TFinalBlockFit::Count: return 1;
      case TFinalBlockFit::None: break;
    }
    return 0;
  };
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const auto& a, const auto& b) { return rank(a.second) > rank(b.second); });
  std::vector<const TCipherItem*> ranked;
  for (const auto& candidate : candidates)
    if (candidate.second.Fit != TFinalBlockFit::None) ranked.push_back(candidate.first);
  return ranked;
}

const TCipherItem* FirstMatchingSetting(TCommandUi& ui, TCommandPhase phase, TFile& encrypted,
                                        const TSettingKeys& keys,
                                        const std::vector<const TCipherItem*>& ranked) {
  for (const TCipherItem* item : ranked) {
    StopIfRequested(ui);
    ui.ShowPhase(phase);
    const bool matches = EncryptedFileMatches(ui, encrypted, keys.Of(*item));
    ClearLines(ui);
    if (matches) return item;
  }
  return nullptr;
}

TText OtherSettingQuestion(const TCipherItem& item) {
  const TText caption = item.Caption;
  return PickText(
      u"Filen går att öppna med " + caption + u". Vill du dekryptera den med den inställningen?",
      u"The file opens with " + caption + u". Decrypt it with that setting?");
}

bool BodySizeRulesOutRequest(const TCommandRequest& request, int64_t fileSize) {
  if (!request.FindSetting && !request.OfferOtherSettings)
    return HasImpossibleBodySize(fileSize, CipherItems[request.CipherIndex]);
  for (const TCipherItem& item : CipherItems)
    if (!HasImpossibleBodySize(fileSize, item)) return false;
  return true;
}

namespace {

std::vector<const TCipherItem*> RankSettingsOfInput(TCommandJob& job, const TSettingKeys& keys) {
  const std::unique_ptr<TFile> reader = job.Input().Reader();
  return RankSettings(*reader, keys);
}

}  // namespace

const TCipherItem* DecryptFindingSetting(TCommandUi& ui, TCommandJob& job,
                                         const TDecryptAttempt& attempt) {
  TSettingKeys keys;
  DeriveSettingKeys(ui, job.Request(), keys);
  StopIfRequested(ui);
  bool first = true;
  for (const TCipherItem* item : RankSettingsOfInput(job, keys)) {
    // What a wrong key made of the body goes before the next key is tried; a
    // work file that cannot go keeps its name, and the message names it.
    if (!first && !RemoveWorkFile(ui, job.Work())) return nullptr;
    if (!first) job.CreateWorkFile();
    first = false;
    if (attempt(keys.Of(*item))) {
      ui.SettingFound(*item);
      return item;
    }
  }
  return nullptr;
}

const TCipherItem* VerifyFindingSetting(TCommandUi& ui, TCommandJob& job) {
  TSettingKeys keys;
  DeriveSettingKeys(ui, job.Request(), keys);
  StopIfRequested(ui);
  const std::unique_ptr<TFile> reader = job.Input().Reader();
  const TCipherItem* found = FirstMatchingSetting(ui, TCommandPhase::Verifying, *reader, keys,
                                                  RankSettings(*reader, keys));
  if (found != nullptr) ui.SettingFound(*found);
  return found;
}

TCommandOutcome OfferOtherSetting(TCommandUi& ui, TCommandJob& job, const TCommandKey& tried,
                                  const TDecryptAttempt& attempt) {
  // Nothing of the failed decryption stays while the others are tried or the
  // user is asked: the question can wait for as long as the user likes.
  if (!RemoveWorkFile(ui, job.Work())) return TCommandOutcome::Rejected;
  TSettingKeys keys;
  (void)keys.Derive(ui, job.Request(), &tried);
  StopIfRequested(ui);
  const TCipherItem* found;
  {
    const std::unique_ptr<TFile> reader = job.Input().Reader();
    found = FirstMatchingSetting(ui, TCommandPhase::Decrypting, *reader, keys,
                                 RankSettings(*reader, keys, tried.Item));
  }
  if (found == nullptr) return TCommandOutcome::Rejected;
  if (!ui.Confirm(TQuestion::OtherSetting, OtherSettingQuestion(*found)))
    return TCommandOutcome::Cancelled;
  ui.SettingFound(*found);
  job.CreateWorkFile();
  return attempt(keys.Of(*found)) ? TCommandOutcome::Done : TCommandOutcome::Rejected;
}

/*
 * Derives and holds a key for each cipher setting from one password. Settings with the same key
 * length share the same key bytes, so Derive runs one derivation for each length, spread over at
 * most two background lanes, and then copies the bytes to the other settings. A key already at
 * hand can stand in for its length.
 */
#include "commands/SettingKeys.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "base/Wipe.h"
#include "commands/CommandProgress.h"
#include "engine/BackgroundTask.h"
#include "platform/Toolz.h"

namespace {

// The first setting of each key length: the others of that length copy its key.
const TCipherItem* FirstOfLength(unsigned keyBytes) {
  for (const TCipherItem& item : CipherItems)
    if (item.KeyBytes == keyBytes) return &item;
  return nullptr;
}

// Runs each lane on a thread of its own while this thread keeps the window
// answering.
void RunLanes(TCommandUi& ui, std::vector<std::function<void()>>& lanes) {
  std::vector<std::unique_ptr<TBackgroundTask>> tasks;
  // The task refers to its lane in the vector, so the vector must not change until the tasks are
  // done.
  for (auto& lane : lanes)
    tasks.push_back(std::make_unique<TBackgroundTask>([&lane](TProgress&) { lane(); }));
  WaitServingUi(ui, TWaitKind::ToTheEnd, [&tasks] {
    for (const auto& task : tasks)
      if (!task->Done()) return false;
    return true;
  });
  for (auto& task : tasks) task->Wait();
}

}  // namespace

void TSettingKeys::CopyFrom(const TSettingKeys& other) {
  for (int i = 0; i < CipherItemCount; ++i) {
    keys_[i].CopyFrom(other.keys_[i]);
    keys_[i].Item = other.keys_[i].Item;
    // A pointer is copied, so both sets use the same table, which has to outlive them.
    keys_[i].CheckBlocks = other.keys_[i].CheckBlocks;
  }
}

void TSettingKeys::UseCheckBlocks(TBatchCheckBlocks& checkBlocks) {
  for (TCommandKey& key : keys_) key.CheckBlocks = &checkBlocks;
}

int TSettingKeys::Derive(TCommandUi& ui, const TCommandRequest& request, const TCommandKey* known) {
  ui.ShowPhase(TCommandPhase::CreatingKey);
  for (const TCipherItem& item : CipherItems) keys_[item.Index].SetItem(item);
  TByteString password = ToByteString(request.Password);
  // The lanes read this string by reference, so RunLanes must have waited for them before it is
  // wiped.
  const TWipedAtExit<TByteString> wipe(password);
  const TKeyDeriver derive = CommandKeyDeriver();

  // Longest first, each to the lane with less work so far: 48 | 32 then 16.
  std::vector<std::function<void()>> lanes(2);
  unsigned load[2] = {0, 0};
  int derivations = 0;
  for (unsigned length : {48u, 32u, 16u}) {
    if (known != nullptr && known->Item->KeyBytes == length) continue;
    const TCipherItem* item = FirstOfLength(length);
    uint8_t* bytes = keys_[item->Index].Bytes;
    // The loads go from 0/0 to 48/0, 48/32 and 48/48. With a known key of 32 bytes, 48 and 16 get
    // a lane each.
    const int lane = load[0] <= load[1] ? 0 : 1;
    load[lane] += length;
    // Copied by value, since the lane is overwritten with a step that calls the earlier one first.
    const std::function<void()> before = lanes[lane];
    lanes[lane] = [before, derive, item, bytes, &password] {
      if (before) before();
      derive(*item, password, bytes);
    };
    ++derivations;
  }
  // Calling an empty std::function throws, so a lane without work is dropped.
  if (!lanes[1]) lanes.pop_back();
  if (!lanes[0]) lanes.clear();
  RunLanes(ui, lanes);

  for (const TCipherItem& item : CipherItems) {
    // A known key serves every setting of its length, even the first, whose bytes were not
    // derived.
    const TCipherKey& source = known != nullptr && known->Item->KeyBytes == item.KeyBytes
                                   ? static_cast<const TCipherKey&>(*known)
                                   : keys_[FirstOfLength(item.KeyBytes)->Index];
    if (&source == &keys_[item.Index]) continue;
    std::memcpy(keys_[item.Index].Bytes, source.Bytes, sizeof source.Bytes);
  }
  ClearLines(ui);
  return derivations;
}

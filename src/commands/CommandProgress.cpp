#include "commands/CommandProgress.h"

#include <chrono>

#include "engine/BackgroundTask.h"

void ClearLines(TCommandUi& ui) {
  ui.ShowPhase(TCommandPhase::Idle);
}

void StopIfRequested(TCommandUi& ui) {
  if (ui.StopRequested()) throw TStopRequested();
}

// The work on the other threads is background tasks: the wait ends as soon as
// one of them ends, and otherwise serves the front end every 10 ms.
void WaitServingUi(TCommandUi& ui, TWaitKind kind, const std::function<bool()>& done) {
  for (;;) {
    const uint64_t seen = BackgroundTasksEnded();
    if (done()) return;
    if (kind == TWaitKind::Stoppable) StopIfRequested(ui);
    ui.StillWorking();
    WaitForTaskEnd(seen, std::chrono::milliseconds(10));
  }
}

void TStoppableProgress::Report(int percent, int kind) {
  if (shown_ != nullptr) shown_->Report(percent, kind);
  StopIfRequested(ui_);
}

bool RunEngine(TCommandUi& ui, const TCommandKey& key, TDirection direction, TByteSource& source,
               TByteSink& sink, int32_t startOffset, TProgress* shown) {
  TStoppableProgress progress(ui, shown);
  return TransformFile(key, direction, &progress, source, sink, startOffset, key.FirstBlocks);
}

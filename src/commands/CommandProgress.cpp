#include "commands/CommandProgress.h"

#include <chrono>
#include <thread>

void ClearLines(TCommandUi& ui) {
  ui.ShowPhase(TCommandPhase::Idle);
}

void StopIfRequested(TCommandUi& ui) {
  if (ui.StopRequested()) throw TStopRequested();
}

void WaitServingUi(TCommandUi& ui, TWaitKind kind, const std::function<bool()>& done) {
  while (!done()) {
    if (kind == TWaitKind::Stoppable) StopIfRequested(ui);
    ui.StillWorking();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void TStoppableProgress::Report(int percent, int kind) {
  if (shown_ != nullptr) shown_->Report(percent, kind);
  StopIfRequested(ui_);
}

bool RunEngine(TCommandUi& ui, const TCommandKey& key, TDirection direction, TByteSource& source,
               TByteSink& sink, int32_t startOffset, TProgress* shown) {
  TStoppableProgress progress(ui, shown);
  return TransformFile(key, direction, &progress, source, sink, startOffset);
}

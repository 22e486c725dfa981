// How a command shows where it is and stops between its steps: the phase
// lines, the stop the user asked for, the one wait that keeps the front end
// answering while other cores work, and the engine run with both.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "commands/CommandKey.h"
#include "commands/CommandUi.h"
#include "engine/FileTransform.h"
#include "platform/FileSystem.h"

// The phase is over; nothing is shown until the next.
void ClearLines(TCommandUi& ui);

// Thrown between steps once a stop was asked for: by the user, or by the tool
// itself when its standard output or error was lost (the front end names which).
class TStopRequested : public std::runtime_error {
 public:
  TStopRequested() : std::runtime_error("stopped on request") {}
};
void StopIfRequested(TCommandUi& ui);

// Keeps the front end answering (TCommandUi::StillWorking) until `done` says
// the work on the other threads has ended. A stoppable wait ends at a stop the
// user asked for (TStopRequested); the others run to their end.
enum class TWaitKind { Stoppable, ToTheEnd };
void WaitServingUi(TCommandUi& ui, TWaitKind kind, const std::function<bool()>& done);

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

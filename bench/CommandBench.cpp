// Times one encrypt or decrypt command end to end on a real file, as both front
// ends run it (every core at work), and where its time goes: the
// seconds from the answer to the first question to each phase the command
// shows, and to its end (the final question, when it asks one, is answered yes
// at once).
//   command_bench encrypt|decrypt CIPHER FILE OUTPUT
// OUTPUT "-" works in place. Prints "phase seconds" lines: each phase's start,
// then "total".
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Utf8.h"
#include "commands/Commands.h"
#include "crypto/CipherItems.h"
#include "platform/FileSystem.h"

namespace {

using TClock = std::chrono::steady_clock;

const char* PhaseName(TCommandPhase phase) {
  switch (phase) {
    case TCommandPhase::Idle: return "idle";
    case TCommandPhase::CreatingKey: return "key";
    case TCommandPhase::Calculating: return "digest";
    case TCommandPhase::Encrypting: return "encrypt";
    case TCommandPhase::Decrypting: return "decrypt";
    case TCommandPhase::Verifying: return "verify";
    case TCommandPhase::Destroying: return "destroy";
  }
  return "?";
}

// Answers yes to everything and notes when each phase begins.
class TTimingUi final : public TCommandUi {
 public:
  void ShowPhase(TCommandPhase phase) override {
    if (phase != TCommandPhase::Idle) std::printf("%s %.3f\n", PhaseName(phase), Elapsed());
  }
  void StillWorking() override {}
  bool Confirm(TQuestion, const TText&) override {
    if (!started_) {
      started_ = true;
      start_ = TClock::now();
    } else {
      std::printf("question %.3f\n", Elapsed());
    }
    return true;
  }
  void ErrorBox(const TText& text, const std::string& detail) override {
    std::fprintf(stderr, "command_bench: %s %s\n", Utf8FromText(text).c_str(), detail.c_str());
    failed_ = true;
  }
  void InfoBox(const TText&) override {}
  void BeginWork() override {}
  void WorkEnded() override { std::printf("total %.3f\n", Elapsed()); }
  void CommandEnded() override {}
  TProgress* Progress() override { return nullptr; }
  bool Failed() const { return failed_; }

 private:
  double Elapsed() const { return std::chrono::duration<double>(TClock::now() - start_).count(); }
  bool started_ = false, failed_ = false;
  TClock::time_point start_;
};

}  // namespace

int main(int argc, char** argv) {
  const TCipherItem* item = argc == 5 ? FindCipherItem(argv[2]) : nullptr;
  const bool encrypt = argc == 5 && std::strcmp(argv[1], "encrypt") == 0;
  if (item == nullptr || (!encrypt && std::strcmp(argv[1], "decrypt") != 0)) {
    std::fprintf(stderr, "usage: command_bench encrypt|decrypt CIPHER FILE OUTPUT|-\n");
    return 2;
  }
  TCommandRequest request;
  request.FileName = TextFromUtf8(argv[3]);
  if (std::strcmp(argv[4], "-") != 0) request.OutputName = TextFromUtf8(argv[4]);
  request.Password = request.RepeatPassword = u"benchmark password";
  request.CipherIndex = item->Index;
  TTimingUi ui;
  const TCommandOutcome outcome = RunCommand(
      encrypt ? TCommandKind::Encrypt : TCommandKind::Decrypt, ui, SystemFileSystem(), request);
  return outcome == TCommandOutcome::Done && !ui.Failed() ? 0 : 1;
}

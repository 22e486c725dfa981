#include <signal.h>

#include <initializer_list>

#include "cli/Interrupt.h"
#include "cli/StopRequest.h"

namespace {

void OnStopSignal(int) {
  RequestStop();
}

}  // namespace

void InstallStopHandlers() {
  // A reader of standard output that quits, or a file that would grow past
  // `ulimit -f`, would end the process in the middle of a step, even of a
  // destroy. Ignored, they make the write fail (EPIPE, EFBIG): a lost standard
  // stream is a stop request (cli/StandardStreams.h), a file too large a
  // failed write of that file.
  for (const int number : {SIGPIPE, SIGXFSZ}) signal(number, SIG_IGN);
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous;
    if (sigaction(number, nullptr, &previous) != 0) continue;
    // A signal ignored on entry (nohup, a background job of a script) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a wait at a prompt ends (EINTR) and sees the flag at
    // once; the file layer repeats its own calls after EINTR.
    action.sa_flags = 0;
    sigaction(number, &action, nullptr);
  }
}

// A signal does not end the process by itself, so nobody waits for this here.
void NotifyStopHandled() {}

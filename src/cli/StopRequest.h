// A request from outside to stop the work: Ctrl+C, a termination signal, the
// console window closing. Whoever receives it (a signal handler, the console's
// control thread) sets the flag; the work looks at it between its steps and
// stops where the user's file is still whole.
#pragma once

// Safe to call from a signal handler and from any thread.
void RequestStop();
bool StopRequested();
// Starts afresh: for a host that runs the tool more than once in one process
// (the tests), never while a command runs.
void ForgetStopRequest();

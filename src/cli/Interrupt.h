// Turns the system's requests to stop (Ctrl+C, a termination signal, the console
// window closing) into the stop flag of cli/StopRequest.h, which the commands
// look at between their steps (Interrupt_posix.cpp, Interrupt_win.cpp).
#pragma once

// Once at the start, before any file is touched. On POSIX it also ignores
// SIGPIPE and SIGXFSZ, so that a lost output or a file too large shows as a
// failed write.
void InstallStopHandlers();
// The tool is done with the user's files and about to end. On Windows the
// console's close, logoff and shutdown events end the process as soon as their
// handler returns; the handler waits for this call (a few seconds at most) so a
// command can first leave the file whole.
void NotifyStopHandled();

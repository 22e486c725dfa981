// What the tool's reads from a console share (Terminal_win.cpp, ConsoleStreams_win.cpp).
#pragma once

// Ctrl+C ends a console read with nothing read, while its handler runs on a
// thread of its own: after such a read this waits a moment for the stop flag
// (cli/StopRequest.h), so that the read is reported as the stop it was.
void AwaitStopAfterAbortedRead();

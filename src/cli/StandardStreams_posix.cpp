#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "cli/StandardStreams.h"

void KeepStandardNumbersTaken() {
  for (int number = 0; number <= 2; ++number) {
    if (fcntl(number, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened for reading only: a write to it fails (EBADF), so the closed
    // stream is noticed at its first line like any other lost one. The lower
    // numbers are taken, so the open gets this one.
    const int taken = open("/dev/null", O_RDONLY);
    if (taken >= 0 && taken != number) close(taken);
  }
}

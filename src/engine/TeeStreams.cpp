#include "engine/TeeStreams.h"

#include "base/Wipe.h"

// The fingerprint's state follows the content it saw.
TFingerprintSink::~TFingerprintSink() {
  SecureWipeObject(print_);
}

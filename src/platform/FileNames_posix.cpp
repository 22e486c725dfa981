/*
 * Names pass through unchanged here, and case keeps them apart.
 */
#include "platform/FileNames.h"

TText WithLongNames(const TText& path) {
  return path;
}

bool NamesIgnoreCase() {
  return false;
}

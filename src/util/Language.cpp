/*
 * Keeps the language choice in one process-wide flag, initially not Swedish.
 */
#include "util/Language.h"

namespace {
bool g_swedish = false;
}

bool IsSwedish() { return g_swedish; }
void SetSwedish(bool swedish) { g_swedish = swedish; }

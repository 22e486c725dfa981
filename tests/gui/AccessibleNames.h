// The names a screen reader reads for controls, asked for as it asks: the
// control's accessible object through the accessibility library.
#pragma once

#include <windows.h>

#include <string>

// The name of the control's client object; "none" when it has none.
std::string AccessibleName(HWND control);

// Whether this system's accessibility library shows a name given to a control
// by dynamic annotation; when not, `why` says what failed (Wine 8 answers
// E_NOTIMPL to every annotation).
bool AnnotatedNamesShow(std::string& why);

// How this platform's file systems treat names, where the commands need to
// know it before they open anything.
#pragma once

#include "base/Types.h"

// The path with each 8.3 short name in it ("QUAR~RTZ.DOC") replaced by the
// long name it stands for. A command works on a file by the name it was
// given and gives its result that name: a short name would replace the long
// one for good. Unchanged on POSIX, for a path that does not exist, and for
// one without a short name (a generated short name always carries a "~").
TText WithLongNames(const TText& path);

// Windows takes "A.TXT" and "a.txt" for one name; POSIX file systems do not.
bool NamesIgnoreCase();

// The form under which two names of one folder are the same name here.
TText NameKey(const TText& name);

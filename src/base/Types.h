// Basic value types shared by every unit.
#pragma once

#include <string>
#include <vector>

// Text is UTF-16; lengths count code units and positions start at 1.
using TText = std::u16string;

// A counted sequence of 8-bit bytes without a code page. Passwords, digests and
// check blocks travel in this form, so their bytes are fixed exactly.
using TByteString = std::string;

using TStringArray = std::vector<TText>;

#pragma once

#include <string>

// The tool the tests run; a Unix path (as ctest gives it) is taken on drive Z:.
std::wstring& ToolUnderTest();

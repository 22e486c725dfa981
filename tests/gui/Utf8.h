// The tests speak UTF-8 (std::string, which GoogleTest prints readably); the
// Windows calls take UTF-16.
#pragma once

#include <string>

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& text);

// The dialog that shows every file the window holds, each with its folder,
// and takes the selected ones out of the list.
#pragma once

#include "platform/WinApi_win.h"

#include <vector>

#include "base/Types.h"

// The list as the user left it (in its order); `files` when nothing was taken out.
std::vector<TText> EditFileList(HINSTANCE instance, HWND owner, const std::vector<TText>& files);

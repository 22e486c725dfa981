// The dialog at the end of a batch: the counts, then a row per file with
// what happened to it and where its data is, which the user can copy.
#pragma once

#include "platform/WinApi_win.h"

#include "app/BatchTexts.h"

// Modal over `owner`, with the owner's title; returns when it is closed.
void ShowBatchResult(HWND owner, const TBatchReport& report);

// The five modal message boxes through which the program talks to the user.
// Texts arrive already in the interface language; only an empty caption (and
// the empty question of ConfirmBox) is replaced by a default in that language.
#pragma once

#include "base/Types.h"

// The Win32 window handle (HWND) without <windows.h>.
struct HWND__;
using TWindowHandle = HWND__*;

enum class TBoxKind { Info, Error, About, Confirm, Warning };

// The MessageBoxW style of each kind: no bits beyond icon and buttons, so the
// box is modal to its owner and its first button is the default; only a
// warning makes its second button (No) the default.
unsigned BoxStyle(TBoxKind kind);
// caption, or the kind's default caption when it is empty.
TText BoxCaption(TBoxKind kind, const TText& caption);
// text, or for ConfirmBox the default question (ContinueQuestion) when it is empty.
TText BoxText(TBoxKind kind, const TText& text);

// Windows only (MessageBoxW); owner is the window the box is modal to.
void InfoBox(TWindowHandle owner, const TText& text, const TText& caption = TText());
void ErrorBox(TWindowHandle owner, const TText& text, const TText& caption = TText());
void AboutBox(TWindowHandle owner, const TText& text, const TText& caption = TText());
// True exactly when the user chose Yes; a box that could not be shown is a No.
[[nodiscard]] bool ConfirmBox(TWindowHandle owner, const TText& text = TText(),
                              const TText& caption = TText());
// A question about a risky choice: true exactly when the user chose Yes; Enter
// and a box that could not be shown are a No.
[[nodiscard]] bool WarningBox(TWindowHandle owner, const TText& text,
                              const TText& caption = TText());

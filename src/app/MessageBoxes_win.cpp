/*
 * Shows the boxes: each public function passes its kind to ShowBox, which fills in defaults and
 * blocks until the user answers.
 */
#include "platform/WinApi_win.h"

#include "app/MessageBoxes.h"

namespace {

int ShowBox(TWindowHandle owner, TBoxKind kind, const TText& text, const TText& caption) {
  const TText shownText = BoxText(kind, text);
  const TText shownCaption = BoxCaption(kind, caption);
  return MessageBoxW(owner, Wide(shownText), Wide(shownCaption), BoxStyle(kind));
}

}  // namespace

void InfoBox(TWindowHandle owner, const TText& text, const TText& caption) {
  // The result is dropped, so the caller does not learn of a box that failed to show.
  ShowBox(owner, TBoxKind::Info, text, caption);
}

void ErrorBox(TWindowHandle owner, const TText& text, const TText& caption) {
  ShowBox(owner, TBoxKind::Error, text, caption);
}

void AboutBox(TWindowHandle owner, const TText& text, const TText& caption) {
  ShowBox(owner, TBoxKind::About, text, caption);
}

bool ConfirmBox(TWindowHandle owner, const TText& text, const TText& caption) {
  // MessageBoxW returns 0 on failure and IDNO is 7, so a mere nonzero test would take No for Yes.
  return ShowBox(owner, TBoxKind::Confirm, text, caption) == IDYES;
}

bool WarningBox(TWindowHandle owner, const TText& text, const TText& caption) {
  return ShowBox(owner, TBoxKind::Warning, text, caption) == IDYES;
}

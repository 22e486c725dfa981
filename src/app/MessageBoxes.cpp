/*
 * Chooses the style, caption and text of a message box from its kind; no box is shown here.
 */
#include "app/MessageBoxes.h"

#include "commands/CommandUi.h"
#include "platform/Language.h"

namespace {

// MessageBoxW style bits.
constexpr unsigned IconInformation = 0x40, IconError = 0x10, IconQuestion = 0x20,
                   IconWarning = 0x30;
constexpr unsigned ButtonsOk = 0x00, ButtonsYesNo = 0x04;
constexpr unsigned DefaultSecondButton = 0x100;

}  // namespace

// Each style takes one icon only: the icon values share bits, so Error | Question (0x10 | 0x20)
// would read as Warning (0x30).
unsigned BoxStyle(TBoxKind kind) {
  switch (kind) {
    case TBoxKind::Error: return IconError | ButtonsOk;
    case TBoxKind::Confirm: return IconQuestion | ButtonsYesNo;
    // 0x30 | 0x04 | 0x100 = 0x134: Enter answers No.
    case TBoxKind::Warning: return IconWarning | ButtonsYesNo | DefaultSecondButton;
    case TBoxKind::Info:
    case TBoxKind::About: break;
  }
  return IconInformation | ButtonsOk;
}

TText BoxCaption(TBoxKind kind, const TText& caption) {
  if (!caption.empty()) return caption;
  switch (kind) {
    case TBoxKind::Error: return PickText(u"Fel", u"Error");
    case TBoxKind::About: return PickText(u"Om...", u"About...");
    case TBoxKind::Confirm: return PickText(u"Bekräfta", u"Confirm");
    case TBoxKind::Warning: return PickText(u"Varning", u"Warning");
    case TBoxKind::Info: break;
  }
  // The word is the same in Swedish and English, so no PickText.
  return u"Information";
}

TText BoxText(TBoxKind kind, const TText& text) {
  // An empty text of any other kind, Warning included, stays empty.
  if (kind == TBoxKind::Confirm && text.empty()) return ContinueQuestion();
  return text;
}

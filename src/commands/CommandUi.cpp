/*
 * Words the phases and the first question for front ends, handing PickText the Swedish and English
 * forms at each call, so no text is stored here.
 */
#include "commands/CommandUi.h"
#include "platform/Language.h"

TText PhaseText(TCommandPhase phase) {
  // Idle leaves the switch and gets the empty text at the end, so a front end can show the result
  // as it is and thereby clear its line.
  switch (phase) {
    case TCommandPhase::Idle: break;
    case TCommandPhase::CreatingKey: return PickText(u"Skapar nyckel...", u"Creating key...");
    case TCommandPhase::Calculating: return PickText(u"Beräknar...", u"Calculating...");
    case TCommandPhase::Encrypting: return PickText(u"Krypterar...", u"Encrypting...");
    case TCommandPhase::Decrypting: return PickText(u"Dekrypterar...", u"Decrypting...");
    case TCommandPhase::Verifying: return PickText(u"Kontrollerar...", u"Verifying...");
    case TCommandPhase::Destroying: return PickText(u"Förstör...", u"Destroying...");
  }
  return TText();
}

TText PhaseWaitText(TCommandPhase phase) {
  return phase == TCommandPhase::CreatingKey ? PickText(u"Var god vänta...", u"Please wait...")
                                             : TText();
}

TText ContinueQuestion() {
  return PickText(u"Fortsätta?", u"Continue?");
}

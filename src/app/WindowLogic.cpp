#include "app/WindowLogic.h"

#include "crypto/CipherItems.h"
#include "crypto/FileFormat.h"
#include "util/Toolz.h"

namespace {

bool IsLanguageSwitch(const TText& argument) {
  const TText upper = UpperText(argument);
  return upper == u"/SWEDISH" || upper == u"/ENGLISH";
}

}  // namespace

TText CommandLineFile(const std::vector<TText>& arguments,
                      const std::function<bool(const TText&)>& fileExists) {
  for (const TText& argument : arguments) {
    if (IsLanguageSwitch(argument)) continue;
    if (!argument.empty() && fileExists(argument)) return argument;
  }
  return TText();
}

TCommandButton ChooseCommandButton(TFileSystem& fs, const TText& fileName) {
  if (fileName.empty() || !fs.FileExists(fileName)) return TCommandButton::None;
  return IsEncryptedFile(fs, fileName) ? TCommandButton::Decrypt : TCommandButton::Encrypt;
}

int CipherIndexFromSetting(int32_t stored) {
  return stored >= 0 && stored < CipherItemCount ? int(stored) : DefaultCipherIndex;
}

TText PercentText(int32_t percent) {
  return IntText(percent) + u" %";
}

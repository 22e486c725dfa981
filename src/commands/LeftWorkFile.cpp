/*
 * Finds out what an already present work file holds and tells the user, without changing any file.
 * Examine opens the work file and, if it can, the input, looks for the signature in both and, when
 * the password can be used, derives keys and compares contents; the result is one TLeftContent
 * value. DescribeLeftWorkFile turns that value into advice in two languages and adds the names of
 * overwritten originals left beside the input. LeftAsideTwin uses the same search for set-aside
 * names to find a second name of a known file.
 */
#include "commands/LeftWorkFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/ShownName.h"
#include "commands/CommandKey.h"
#include "commands/CommandProgress.h"
#include "commands/FileProblemText.h"
#include "commands/FindSetting.h"
#include "commands/Verification.h"
#include "engine/EncryptedHeader.h"
#include "engine/FileDigest.h"
#include "engine/FileFormat.h"
#include "engine/FinalBlock.h"
#include "platform/Language.h"

namespace {

// The result of Examine, which decides the advice given. EncryptionBeginning and the two decrypted
// outcomes are reached only with an input that could be opened. A new outcome needs a case in the
// switch of DescribeLeftWorkFile and a decision whether it belongs to the encrypted ones listed
// after it.
enum class TLeftContent {
  Unreadable,
  EncryptedMatching,     // verifies with the password and setting given
  EncryptedNotMatching,  // does not verify: another password, or incomplete
  EncryptionBeginning,   // the start of an encryption of the intact input, this password
  EncryptedUnchecked,    // no usable password to check it with
  DecryptedComplete,     // the whole plain text of the encrypted input
  DecryptedPartial,      // plain text that does not (yet) match the input's check block
  Unknown,               // not encrypted, and nothing to compare it with
};

// The plain work file of a decryption is complete when its digest gives,
// with one of the keys, the check block stored in the encrypted input.
bool IsCompleteDecryptionOf(TCommandUi& ui, TFile& work, TFile& encrypted,
                            const std::vector<const TCommandKey*>& keys) {
  const TStoredCheckBlock stored = ReadCheckBlock(encrypted);
  if (!stored.Complete) return false;
  uint8_t digest[MD5DigestSize], computed[CheckBlockSize];
  TStoppableProgress progress(ui);
  // The digest does not depend on the key, so the work file is read once, and each further key
  // costs only the making of one check block.
  MD5OfOpenFile(&progress, work, TText(), digest);
  for (const TCommandKey* key : keys) {
    DeriveCommandCheckBlock(digest, *key, computed);
    if (stored.Agrees(computed)) return true;
  }
  return false;
}

// "<16 letters and digits>-<number>.TMP", as TCommandJob::AsideEntry makes them.
bool IsAsideName(const TText& name) {
  // The shortest name that passes has 16 + 2 + 4 = 22 characters: sixteen letters or digits, a
  // hyphen, one digit and the ending, such as Ab3dEf6hIj9kLm2n-7.TMP. The length is tested first
  // because the later steps index up to the hyphen and subtract 4 from an unsigned size.
  constexpr std::size_t Random = 16;
  const TText tail = u".TMP";
  if (name.size() < Random + 2 + tail.size() || name.compare(name.size() - 4, 4, tail) != 0)
    return false;
  for (std::size_t i = 0; i < Random; ++i)
    if (!((name[i] >= u'A' && name[i] <= u'Z') || (name[i] >= u'a' && name[i] <= u'z') ||
          (name[i] >= u'0' && name[i] <= u'9')))
      return false;
  if (name[Random] != u'-') return false;
  // The length test above leaves at least one character between the hyphen and the ending, so a
  // name without a number cannot pass by skipping this loop.
  for (std::size_t i = Random + 1; i < name.size() - 4; ++i)
    if (name[i] < u'0' || name[i] > u'9') return false;
  return true;
}

// Collects the entries that have the form of a set-aside name. Links are left out, since a link
// only leads to a file and is not the file that was moved. An error ends the search with the names
// found so far, possibly none.
std::vector<TText> AsideNames(TFolder& folder) {
  std::vector<TText> found;
  try {
    for (const TText& name : folder.Names())
      if (IsAsideName(name) && !folder.IsLink(name)) found.push_back(name);
  } catch (const TFileError&) {
    // A folder that cannot be listed has nothing to tell.
  }
  return found;
}

// The overwrite pass writes one random 4096-byte block over and over: the
// file repeats its first block, and is the plain file of this encrypted size.
bool IsOverwrittenOriginalOf(TFolder& folder, const TText& name, int64_t encryptedSize) {
  constexpr int64_t Block = 4096;
  try {
    const std::unique_ptr<TFile> file = folder.Open(name, TOpenMode::Read);
    const int64_t size = file->Size();
    // The setting used is not known here, so the encrypted size is worked out for both block
    // sizes, and a match with either is enough.
    if (EncryptedFileSize(size, CipherBlockSize(TBlockCipher::AES)) != encryptedSize &&
        EncryptedFileSize(size, CipherBlockSize(TBlockCipher::Blowfish)) != encryptedSize)
      return false;
    // A file shorter than 4096 bytes is read whole. The second buffer is as large as the first,
    // and the loop below reads into it only when the file is longer than one block, so a full
    // block always fits.
    std::vector<uint8_t> first(std::size_t(std::min(size, Block))), again(first.size());
    if (file->Read(first.data(), first.size()) != first.size()) return false;
    // A file with the signature is an encrypted one and may hold data, so it must not be named as
    // one that can be deleted.
    if (BeginsWithSignature(first.data(), first.size())) return false;
    // Only the second and the last block are compared with the first, so the cost does not grow
    // with the file. With 10000 bytes the places are 4096, compared over 4096 bytes, and 9999 /
    // 4096 * 4096 = 8192, compared over the remaining 1808.
    for (const int64_t at : {Block, (size - 1) / Block * Block}) {
      if (at < Block || at >= size) continue;
      const std::size_t count = std::size_t(std::min(Block, size - at));
      file->Seek(at);
      if (file->Read(again.data(), count) != count ||
          std::memcmp(again.data(), first.data(), count) != 0)
        return false;
    }
    return true;
  } catch (const TFileError&) {
    // What cannot be opened or read is not claimed to be an overwritten original, because the user
    // would be told that it can go.
    return false;
  }
}

// After a crash between moving the overwritten original aside and deleting
// it, the input's name is gone and the original waits under its random name.
std::vector<TText> LeftAsideOriginals(TCommandJob& job) {
  std::vector<TText> found;
  TFolder* folder = job.InputFolder();
  // Only a missing input fits that moment of the run. If its name still leads to something, or its
  // folder is not held, no file is suggested.
  if (folder == nullptr || job.InputKind() != TPathKind::Missing) return found;
  int64_t encryptedSize;
  try {
    // The work file is taken as the encrypted result of that run, so its size is the measure for
    // every candidate; when it cannot be had, there is nothing to judge them by.
    encryptedSize = job.ResultFolder().StampOf(job.Work().Entry()).Size;
  } catch (const TFileError&) {
    return found;
  }
  for (const TText& name : AsideNames(*folder))
    if (IsOverwrittenOriginalOf(*folder, name, encryptedSize)) found.push_back(name);
  return found;
}

// Every file is read through a handle opened here, by its entry in its held
// folder; nothing is written.
TLeftContent Examine(TCommandUi& ui, TCommandJob& job, bool passwordUsable, TText& problem) {
  std::unique_ptr<TFile> work, input;
  bool encrypted;
  try {
    work = job.ResultFolder().Open(job.Work().Entry(), TOpenMode::Read);
    encrypted = StartsWithSignature(*work);
  } catch (const TFileError& error) {
    problem = FileProblemText(error);
    return TLeftContent::Unreadable;
  }
  bool inputEncrypted = false;
  try {
    if (job.InputFolder() && job.InputKind() == TPathKind::File) {
      input = job.InputFolder()->Open(job.InputEntry(), TOpenMode::Read);
      inputEncrypted = StartsWithSignature(*input);
    }
  } catch (const TFileError&) {
    // An input that cannot be read counts as absent, while an error on the work file ends the
    // examination. inputEncrypted is still false here, because the exception came before its
    // assignment, so the code below does not use the empty pointer.
    input.reset();
  }
  // Returns before any key is derived when a key could not help. Past this point the work file or
  // the input is encrypted, so a plain work file implies an open, encrypted input, which the
  // comparison further down relies on.
  if (!passwordUsable || (!encrypted && !inputEncrypted))
    return encrypted ? TLeftContent::EncryptedUnchecked : TLeftContent::Unknown;

  // A decryption that finds its setting, or was offered another, may have
  // left the plain text of any setting.
  const TCommandRequest& request = job.Request();
  TCommandKey key;
  TSettingKeys every;
  // The list holds pointers to key and to the keys in every, so both have to live as long as the
  // list is used.
  std::vector<const TCommandKey*> keys{&key};
  if (!encrypted && (request.FindSetting || request.OfferOtherSettings)) {
    DeriveSettingKeys(ui, request, every);
    keys.clear();
    for (const TCipherItem& item : CipherItems) keys.push_back(&every.Of(item));
  } else {
    DeriveCommandKey(ui, request, key);
  }
  try {
    ui.ShowPhase(TCommandPhase::Verifying);
    TLeftContent content;
    if (encrypted) {
      content = EncryptedFileMatches(ui, *work, key) ? TLeftContent::EncryptedMatching
                                                     : TLeftContent::EncryptedNotMatching;
      // An encryption that was cut off fails the full check even with the right key. A second test
      // against the plain input tells that case from a wrong password, but it needs an input that
      // is open and not encrypted itself.
      if (content == TLeftContent::EncryptedNotMatching && input && !inputEncrypted &&
          IsBeginningOfEncryptionOf(*work, key, *input))
        content = TLeftContent::EncryptionBeginning;
    } else {
      content = IsCompleteDecryptionOf(ui, *work, *input, keys) ? TLeftContent::DecryptedComplete
                                                                : TLeftContent::DecryptedPartial;
    }
    ClearLines(ui);
    return content;
  } catch (const TFileError& error) {
    ClearLines(ui);
    problem = FileProblemText(error);
    return TLeftContent::Unreadable;
  } catch (const TStopRequested&) {
    // A stop by the user is not a finding, so the file gets the same answer as when no password
    // could be used.
    ClearLines(ui);
    return encrypted ? TLeftContent::EncryptedUnchecked : TLeftContent::Unknown;
  }
}

}  // namespace

// Compares the identity of the files, not their names or contents, and returns the first match as
// an entry name without its folder. The job must hold the input's folder, since the pointer is
// used without a test; LeftAsideOriginals, in contrast, accepts a job without one.
TText LeftAsideTwin(TCommandJob& job, const TFileStamp& stamp) {
  TFolder& folder = *job.InputFolder();
  for (const TText& name : AsideNames(folder)) {
    try {
      if (folder.StampOf(name).IsSameFile(stamp)) return name;
    } catch (const TFileError&) {
      // Gone meanwhile: not this file's other name.
    }
  }
  return TText();
}

void DescribeLeftWorkFile(TCommandUi& ui, TCommandJob& job, bool passwordUsable,
                          const TText& prelude) {
  const TText work = job.WorkName();
  const TText file = job.InputName();
  // Key derivation and the checks run between BeginWork and WorkEnded. The message is shown only
  // after both closing calls, when the work is over for the ui.
  ui.BeginWork();
  TText problem;
  const TLeftContent content = Examine(ui, job, passwordUsable, problem);
  ui.WorkEnded();
  ui.CommandEnded();

  // Both texts grow in step and the language is chosen once at the end, so a piece added to one
  // has to be added to the other.
  TText sv = u"Den temporära filen (.TMP) som kommer användas finns redan: " + work + u". ";
  TText en = u"The temporary file (.TMP) that will be used already exists: " + work + u". ";
  // Shared by the three outcomes where the encrypted work file may hold the user's data: matching,
  // not matching and unchecked.
  const TText decryptToNewSv =
      u"Dekryptera den till ett nytt namn för att få tillbaka innehållet (i kommandoraden: "
      u"sealwright decrypt -o NYTTNAMN \"" +
      work +
      u"\"; i fönstret: välj filen och tryck "
      u"Dekryptera). Ta inte bort den förrän du har dina data.";
  const TText decryptToNewEn =
      u"Decrypt it to a new name to get its content back (command line: sealwright decrypt -o "
      u"NEWNAME \"" +
      work +
      u"\"; in the window: choose that file and press Decrypt). Do not "
      u"delete it before you have your data.";
  switch (content) {
    case TLeftContent::Unreadable:
      sv += u"Den kan inte läsas: " + problem;
      en += u"It cannot be read: " + problem;
      break;
    case TLeftContent::EncryptedMatching:
      sv +=
          u"Den är en fullständig krypterad fil som stämmer med detta lösenord och denna "
          u"inställning, kvar från en körning som inte blev klar. Den kan vara den enda kopian "
          u"av dina data. " +
          decryptToNewSv;
      en +=
          u"It is a complete encrypted file that matches this password and setting, left by a "
          u"run that did not finish. It may be the only copy of your data. " +
          decryptToNewEn;
      break;
    // A wrong password and a cut-off file fail the check alike, so the text names both causes and
    // still treats the file as possible data.
    case TLeftContent::EncryptedNotMatching:
      sv +=
          u"Den är en krypterad fil som inte stämmer med detta lösenord och denna inställning "
          u"(den kan vara ofullständig eller gjord med ett annat lösenord). Den kan ändå hålla "
          u"dina data: prova lösenordet och inställningen du använde. " +
          decryptToNewSv;
      en +=
          u"It is an encrypted file that does not match this password and setting (it may be "
          u"incomplete, or made with another password). It may still hold your data: try the "
          u"password and setting you used. " +
          decryptToNewEn;
      break;
    // The one encrypted outcome that advises deletion: the work file matched the start of an
    // encryption whose plain input is still there to be encrypted again.
    case TLeftContent::EncryptionBeginning:
      sv += u"Den är början på en kryptering av " + file +
            u" med detta lösenord och denna inställning, kvar från en körning som inte blev "
            u"klar. " +
            file +
            u" är oförändrad, så den temporära filen innehåller inget du behöver: ta bort den "
            u"och försök igen.";
      en += u"It is the beginning of an encryption of " + file +
            u" with this password and setting, left by a run that did not finish. " + file +
            u" is unchanged, so the temporary file holds nothing you need: delete it, then try "
            u"again.";
      break;
    case TLeftContent::EncryptedUnchecked:
      sv +=
          u"Den är en krypterad fil, kvar från en körning som inte blev klar, och kan vara den "
          u"enda kopian av dina data. " +
          decryptToNewSv;
      en +=
          u"It is an encrypted file left by a run that did not finish, and it may be the only "
          u"copy of your data. " +
          decryptToNewEn;
      break;
    // The text points out that this copy is not encrypted, because leaving it in place keeps
    // readable content beside the encrypted file.
    case TLeftContent::DecryptedComplete:
      sv += u"Den innehåller det fullständiga dekrypterade innehållet i " + file +
            u", kvar från en dekryptering som inte blev klar. " + file +
            u" är oförändrad och fortfarande krypterad. Filen är okrypterad: ta bort den (eller "
            u"behåll den som den dekrypterade filen) och försök igen.";
      en += u"It holds the complete decrypted content of " + file +
            u", left by a decryption that did not finish. " + file +
            u" is unchanged and still encrypted. The temporary file is not encrypted: delete it "
            u"(or keep it as the decrypted file) and try again.";
      break;
    case TLeftContent::DecryptedPartial:
      sv += u"Den innehåller okrypterad text från en dekryptering av " + file +
            u" som avbröts och är ofullständig. " + file +
            u" är oförändrad och fortfarande krypterad. Ta bort den temporära filen och försök "
            u"igen.";
      en += u"It holds plain text from an interrupted decryption of " + file +
            u" and is incomplete. " + file +
            u" is unchanged and still encrypted. Delete the temporary file and try again.";
      break;
    case TLeftContent::Unknown:
      sv +=
          u"Den är inte krypterad. Den kan vara en egen fil, eller okrypterad text från en "
          u"dekryptering som avbröts. Flytta eller byt namn på den och försök igen.";
      en +=
          u"It is not encrypted. It may be a file of your own, or plain text from an "
          u"interrupted decryption. Move or rename it, then try again.";
      break;
  }
  // EncryptionBeginning is left out because it needs an input that could be opened, while
  // set-aside originals are looked for only when the input's name is missing.
  const bool encrypted = content == TLeftContent::EncryptedMatching ||
                         content == TLeftContent::EncryptedNotMatching ||
                         content == TLeftContent::EncryptedUnchecked;
  if (encrypted) {
    for (const TText& aside : LeftAsideOriginals(job)) {
      const TText shown = u"\"" + ShownName(job.InputFolderName(aside)) + u"\"";
      sv += u" I samma mapp finns " + shown + u", originalet till " + file +
            u", som den körningen skrev över med slumpmässiga byte innan den avbröts: den "
            u"innehåller inget av dina data och kan tas bort.";
      en += u" In the same folder, " + shown + u" is the original of " + file +
            u", which that run overwrote with random bytes before it was interrupted: it holds "
            u"nothing of your data and can be deleted.";
    }
  }
  // The prelude is already in the language shown, so it stays outside the choice.
  ui.ErrorBox(prelude + PickText(sv, en), "");
}

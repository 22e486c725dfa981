/*
 * Opens the folders a command works in and settles the entry names it will use there. Construction
 * records a failed open instead of throwing, so that the checks can run first and a later step
 * meets the error when it needs the folder. The signature check stamps the input it read, and
 * holding the input compares against that stamp, so the check has to come first for a swapped file
 * to be noticed. Names for new entries are tested against the open folder handles.
 */
#include "commands/CommandJob.h"

#include <cstring>

#include "base/ShownName.h"
#include "base/Utf8.h"
#include "engine/EncryptedHeader.h"
#include "engine/FileFormat.h"
#include "platform/ProcessRandom.h"
#include "platform/Toolz.h"

namespace {

bool SameName(const TText& a, const TText& b) {
  return UpperText(a) == UpperText(b);
}

std::unique_ptr<TFolder> OpenFolderOrNull(TFileSystem& fs, const TText& folder,
                                          std::optional<TFileError>* error = nullptr) {
  try {
    return fs.OpenFolder(folder);
  } catch (const TFileError& failure) {
    if (error) error->emplace(failure);
    return nullptr;
  }
}

[[noreturn]] void ThrowChanged(const TText& name) {
  throw TFileError(TFileErrorKind::Changed, 0, name,
                   "'" + Utf8FromText(name) + "' was changed or replaced by another program");
}

}  // namespace

TText WorkFileEntry(const TPathParts& input, const TPathParts& result) {
  TText work = TemporaryFileName(result.Name);
  // The input's name matters only when both share a folder. Turning X.TMP into X.DOC there first
  // gives X.TMP, which is the input itself, so the work file becomes X.TMP.TMP. Each turn
  // lengthens the name, so the loop ends.
  const bool sameFolder = input.Folder == result.Folder;
  while (SameName(work, result.Name) || (sameFolder && SameName(work, input.Name))) work += u".TMP";
  return work;
}

TPathParts WorkFileOf(const TCommandRequest& request) {
  const TPathParts input = SplitPath(request.FileName);
  const TPathParts result = request.OutputName.empty() ? input : SplitPath(request.OutputName);
  return {result.Folder, WorkFileEntry(input, result)};
}

// The initialisers rely on the order of the members in the class: the work file needs both split
// paths, and its shown name needs the work file. The request is kept by reference and must outlive
// the job.
TCommandJob::TCommandJob(TFileSystem& fs, const TCommandRequest& request, TWorkContent content)
    : fs_(fs),
      request_(request),
      input_(SplitPath(request.FileName)),
      result_(request.OutputName.empty() ? input_ : SplitPath(request.OutputName)),
      work_(result_.Folder, WorkFileEntry(input_, result_), content),
      inputShown_(ShownName(request.FileName)),
      resultShown_(ShownName(InPlace() ? request.FileName : request.OutputName)),
      workShown_(ShownName(work_.Name())) {
  if (!request.FileName.empty()) inputFolder_ = OpenFolderOrNull(fs, input_.Folder);
  // Only this open keeps its error, for ResultFolder to throw later; a failed input folder just
  // reads as a missing input.
  if (!InPlace() && result_.Folder != input_.Folder)
    resultFolder_ = OpenFolderOrNull(fs, result_.Folder, &resultFolderError_);
}

TFolder& TCommandJob::ResultFolder() {
  if (InPlace() || result_.Folder == input_.Folder) {
    if (!inputFolder_) inputFolder_ = fs_.OpenFolder(input_.Folder);
    return *inputFolder_;
  }
  if (!resultFolder_) {
    if (resultFolderError_) throw *resultFolderError_;
    resultFolder_ = fs_.OpenFolder(result_.Folder);
  }
  return *resultFolder_;
}

TPathKind TCommandJob::InputKind() {
  if (!inputFolder_ || input_.Name.empty()) return TPathKind::Missing;
  return inputFolder_->KindOf(input_.Name);
}

// Needs an open input folder, so call it only after InputKind has found the input.
bool TCommandJob::InputStartsWithSignature() {
  // Held as every reader holds it: a run that is destroying the file is found
  // here, before anything is read.
  const std::unique_ptr<TFile> file = inputFolder_->Open(input_.Name, TOpenMode::Hold);
  const bool encrypted = StartsWithSignature(*file);
  // Taken from the handle whose bytes were just read, so stamp and answer belong to the same file.
  checked_ = file->Stamp();
  return encrypted;
}

void TCommandJob::HoldInput(TOpenMode mode) {
  // A second attempt after a failed open in the constructor; this one lets the error through.
  if (!inputFolder_) inputFolder_ = fs_.OpenFolder(input_.Folder);
  held_ = std::make_unique<THeldInput>(*inputFolder_, input_.Name, request_.FileName, mode);
  // The file held must be the one that was checked, as it was then.
  if (checked_ && held_->StampAtStart() != *checked_) ThrowChanged(request_.FileName);
}

TText TCommandJob::AsideEntry() {
  TFolder& folder = *inputFolder_;
  const TText text =
      RandomText(16, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"0123456789", u"", true, true, true);
  // A link counts as taken even where KindOf calls it Missing.
  return UniqueFileName(text + u"-?.TMP", 1, [&folder](const TText& entry) {
    return folder.KindOf(entry) != TPathKind::Missing || folder.IsLink(entry);
  });
}

TText TCommandJob::FreeEntryBesideResult(const TText& suffix) {
  TFolder& folder = ResultFolder();
  const TText stem = TemporaryFileName(result_.Name);
  // The last four characters of the temporary name are its ".TMP"; cutting them leaves the bare
  // stem for the suffix.
  return UniqueFileName(stem.substr(0, stem.size() - 4) + suffix, 1, [&folder](const TText& entry) {
    return folder.KindOf(entry) != TPathKind::Missing || folder.IsLink(entry);
  });
}

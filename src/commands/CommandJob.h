// Everything one command works on, owned in one place: the folders it works
// in, held open from the first check to the last step; its input, held from
// the first read; its work file, held from its creation; and every name it
// shows or uses, computed once. The steps ask the job instead of passing
// names around, so no step can reach a file by a name that has meanwhile come
// to mean another one.
#pragma once

#include <memory>
#include <optional>

#include "commands/Commands.h"
#include "commands/HeldInput.h"
#include "commands/WorkFile.h"
#include "platform/FileSystem.h"

class TCommandJob {
 public:
  // Opens the input's folder and the result's folder; one that cannot be
  // opened is reported when a step needs it.
  TCommandJob(TFileSystem& fs, const TCommandRequest& request, TWorkContent content);
  TCommandJob(const TCommandJob&) = delete;
  TCommandJob& operator=(const TCommandJob&) = delete;

  const TCommandRequest& Request() const { return request_; }
  bool InPlace() const { return request_.OutputName.empty(); }

  // Whole names for messages, as the user wrote them and as a message shows
  // them (base/ShownName.h: control characters as escapes). Only for words:
  // the files themselves are reached through the entries and the held folders.
  const TText& InputName() const { return inputShown_; }
  const TText& ResultName() const { return resultShown_; }
  const TText& WorkName() const { return workShown_; }
  // Names in their folders.
  const TText& InputEntry() const { return input_.Name; }
  const TText& ResultEntry() const { return result_.Name; }

  // Null when the input's folder cannot be opened: the input is then missing.
  TFolder* InputFolder() { return inputFolder_.get(); }
  // Throws the platform's error when the result's folder cannot be opened.
  TFolder& ResultFolder();

  // What the input's name leads to; Missing when its folder cannot be opened.
  TPathKind InputKind();
  // Reads the input's first bytes by its entry and remembers which file that
  // was; HoldInput later holds that same file or throws Changed.
  [[nodiscard]] bool InputStartsWithSignature();
  void HoldInput(TOpenMode mode);
  THeldInput& Input() { return *held_; }

  TWorkFile& Work() { return work_; }
  TFile& CreateWorkFile() { return work_.Create(ResultFolder()); }

  // A free name in the input's folder: 16 random letters and digits, "-", the
  // first free number from 1, ".TMP". Made from the entry's folder handle, so
  // any character in the folder's own name is harmless.
  TText AsideEntry();
  // The whole name of an entry in the input's or the result's folder, as the
  // user wrote the folder (a message shows it through ShownName).
  TText InputFolderName(const TText& entry) const { return input_.Folder + entry; }
  TText ResultFolderName(const TText& entry) const { return result_.Folder + entry; }
  // A free name in the result's folder: the result's name without its
  // extension, then `suffix` with "?" made the first free number from 1.
  TText FreeEntryBesideResult(const TText& suffix);

  // The result's folder is still the one its name led to at the start: a
  // result in a folder that was moved away is not at the name given.
  void CheckResultFolderStillNamed() { ResultFolder().CheckStillNamed(); }

 private:
  TFileSystem& fs_;
  const TCommandRequest& request_;
  TPathParts input_, result_;
  std::unique_ptr<TFolder> inputFolder_, resultFolder_;
  std::optional<TFileError> resultFolderError_;
  std::optional<TFileStamp> checked_;
  std::unique_ptr<THeldInput> held_;
  TWorkFile work_;
  TText inputShown_, resultShown_, workShown_;
};

// The work file's name in its folder: "<result>.TMP". "X.TMP" is its own
// temporary name, and "-o OUT.TMP" would be written over its own work file:
// such names get ".TMP" added until the work file stands apart. Letter case is
// ignored, as Windows does.
TText WorkFileEntry(const TPathParts& input, const TPathParts& result);
// The work file a request's command makes: its result's folder, as written,
// and its entry there (WorkFileEntry).
TPathParts WorkFileOf(const TCommandRequest& request);

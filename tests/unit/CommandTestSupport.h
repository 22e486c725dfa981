// A user interface that follows a script of answers and records what it was
// shown, and a file system that fails or corrupts on request.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandUi.h"
#include "util/FileSystem.h"

class TScriptedUi : public TCommandUi, public TProgress {
 public:
  std::deque<bool> Answers;  // for Confirm; an empty queue answers No
  std::vector<TText> Questions, Errors, Infos, Statuses;
  std::vector<std::string> Details;
  std::vector<int> Percentages;
  int BusyDepth = 0;

  void SetStatus(const TText& text) override {
    if (!text.empty()) Statuses.push_back(text);
  }
  void SetPercentText(const TText&) override {}
  void PumpMessages() override {}
  bool Confirm(const TText& text) override {
    Questions.push_back(text);
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void ErrorBox(const TText& text, const std::string& detail) override {
    Errors.push_back(text);
    Details.push_back(detail);
  }
  void InfoBox(const TText& text) override { Infos.push_back(text); }
  void EnterBusyState() override { ++BusyDepth; }
  void LeaveBusyState() override { --BusyDepth; }
  void RestoreCursor() override {}
  TProgress* Progress() override { return this; }
  void Report(int percent, int) override { Percentages.push_back(percent); }
};

// Passes everything to the real file system unless a hook says otherwise.
class TFaultyFileSystem : public TFileSystem {
 public:
  explicit TFaultyFileSystem(TFileSystem& inner) : inner_(inner) {}

  // Called before each call; may throw TFileError to make it fail.
  std::function<void(const TText& path, TOpenMode mode)> BeforeOpen;
  std::function<void(const TText& from, const TText& to)> BeforeMove;
  std::function<void(const TText& path)> BeforeDelete;
  // Files opened with CreateNew accept this many bytes, then report a full disk.
  int64_t CreatedFileBudget = -1;
  // Files opened with CreateNew get this byte offset flipped as it is written.
  int64_t CorruptCreatedAt = -1;

  std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) override;
  bool FileExists(const TText& path) override { return inner_.FileExists(path); }
  void Move(const TText& from, const TText& to, bool replace) override {
    if (BeforeMove) BeforeMove(from, to);
    inner_.Move(from, to, replace);
  }
  void Delete(const TText& path) override {
    if (BeforeDelete) BeforeDelete(path);
    inner_.Delete(path);
  }

 private:
  TFileSystem& inner_;
};

// Derives each (setting, password) key once per test program.
void MemoisedDeriveKey(const struct TCipherItem& item, const std::string& password, uint8_t* key);

TFileError InjectedError(TFileErrorKind kind, const TText& path);

// A fresh folder under the system's temporary folder, removed at the end.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TText Path(const std::string& name) const;
  std::filesystem::path Native(const std::string& name) const { return dir_ / name; }
  void Put(const std::string& name, const std::string& content) const;
  std::string Get(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path dir_;
};

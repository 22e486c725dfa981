#include "CommandTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "crypto/CipherItems.h"
#include "util/Utf8.h"

namespace {

class TFaultyFile : public TFile {
 public:
  TFaultyFile(std::unique_ptr<TFile> inner, const TText& path, int64_t budget, int64_t corruptAt)
      : inner_(std::move(inner)), path_(path), budget_(budget), corruptAt_(corruptAt) {}
  std::size_t Read(void* buffer, std::size_t size) override { return inner_->Read(buffer, size); }
  int64_t Size() override { return inner_->Size(); }
  int64_t Position() override { return inner_->Position(); }
  void Seek(int64_t position) override { inner_->Seek(position); }
  void Flush() override { inner_->Flush(); }
  void Close() override { inner_->Close(); }
  void Write(const void* data, std::size_t size) override {
    std::string bytes(static_cast<const char*>(data), size);
    if (corruptAt_ >= written_ && corruptAt_ < written_ + int64_t(size))
      bytes[std::size_t(corruptAt_ - written_)] ^= 0x01;
    if (budget_ >= 0 && written_ + int64_t(size) > budget_)
      throw InjectedError(TFileErrorKind::DiskFull, path_);
    inner_->Write(bytes.data(), size);
    written_ += int64_t(size);
  }

 private:
  std::unique_ptr<TFile> inner_;
  TText path_;
  int64_t budget_, corruptAt_, written_ = 0;
};

}  // namespace

void MemoisedDeriveKey(const TCipherItem& item, const std::string& password, uint8_t* key) {
  static std::map<std::pair<int, std::string>, std::vector<uint8_t>> keys;
  auto& stored = keys[{item.Index, password}];
  if (stored.empty()) {
    stored.resize(item.KeyBytes);
    DeriveKeyForItem(item, password, stored.data());
  }
  std::copy(stored.begin(), stored.end(), key);
}

TFileError InjectedError(TFileErrorKind kind, const TText& path) {
  return TFileError(kind, 0, path, "injected failure for '" + Utf8FromText(path) + "'");
}

std::unique_ptr<TFile> TFaultyFileSystem::Open(const TText& path, TOpenMode mode) {
  if (BeforeOpen) BeforeOpen(path, mode);
  auto file = inner_.Open(path, mode);
  if (mode != TOpenMode::CreateNew) return file;
  return std::make_unique<TFaultyFile>(std::move(file), path, CreatedFileBudget, CorruptCreatedAt);
}

TTempFolder::TTempFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    dir_ = std::filesystem::temp_directory_path() /
           ("sealwright-cmd-" + std::to_string(random() % 1000000000u));
    if (std::filesystem::create_directory(dir_)) return;
  }
}

TTempFolder::~TTempFolder() {
  std::error_code error;
  std::filesystem::remove_all(dir_, error);
}

TText TTempFolder::Path(const std::string& name) const { return (dir_ / name).u16string(); }

void TTempFolder::Put(const std::string& name, const std::string& content) const {
  std::ofstream out(dir_ / name, std::ios::binary);
  out << content;
}

std::string TTempFolder::Get(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TTempFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

std::vector<std::string> TTempFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// In-memory streams and a file system for tests, with faults on demand: a write
// that fails (a full disk), a file that ends before its size says, a file that
// cannot be opened.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

using TMemoryBytes = std::vector<uint8_t>;

// Reads `data` from `position` on. With a read limit the reads end after that many
// bytes of the data while Size still reports all of it (a file that shrank).
class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(TMemoryBytes data, int64_t position = 0,
                         std::size_t readLimit = std::numeric_limits<std::size_t>::max())
      : data_(std::move(data)), position_(std::size_t(position)), readLimit_(readLimit) {}

  std::size_t Read(void* buffer, std::size_t size) override {
    const std::size_t end = std::min(data_.size(), readLimit_);
    const std::size_t n = position_ >= end ? 0 : std::min(size, end - position_);
    if (n > 0) std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return n;
  }
  int64_t Size() override { return int64_t(data_.size()); }
  int64_t Position() override { return int64_t(position_); }

 private:
  TMemoryBytes data_;
  std::size_t position_;
  std::size_t readLimit_;
};

// Collects what is written. FailOnWrite = n makes the n-th call of Write (from 1)
// throw a DiskFull error without storing anything.
class TMemorySink : public TByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    ++Writes;
    if (Writes == FailOnWrite)
      throw TFileError(TFileErrorKind::DiskFull, 112, TText(), "disk full (injected)");
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    Data.insert(Data.end(), bytes, bytes + size);
  }

  TMemoryBytes Data;
  int Writes = 0;
  int FailOnWrite = 0;
};

// Files as shared byte vectors, so an open file sees the content a test set and a
// test sees what was written through the file.
class TMemoryFileSystem : public TFileSystem {
 public:
  using TContent = std::shared_ptr<TMemoryBytes>;

  void Put(const TText& path, TMemoryBytes content) {
    files_[path] = std::make_shared<TMemoryBytes>(std::move(content));
  }
  const TMemoryBytes& Get(const TText& path) const { return *files_.at(path); }

  std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) override {
    if (Locked.count(path))
      throw TFileError(TFileErrorKind::InUse, 32, path, "file in use (injected)");
    auto found = files_.find(path);
    if (mode == TOpenMode::CreateNew) {
      if (found != files_.end())
        throw TFileError(TFileErrorKind::AlreadyExists, 80, path, "file exists");
      found = files_.emplace(path, std::make_shared<TMemoryBytes>()).first;
    } else if (found == files_.end()) {
      throw TFileError(TFileErrorKind::NotFound, 2, path, "file not found");
    }
    const auto limit = ReadLimits.find(path);
    return std::make_unique<TMemoryFile>(
        *this, found->second, path,
        mode != TOpenMode::Read && mode != TOpenMode::Hold && mode != TOpenMode::HoldToRemove,
        limit == ReadLimits.end() ? std::numeric_limits<std::size_t>::max() : limit->second);
  }
  bool FileExists(const TText& path) override { return files_.count(path) != 0; }
  TPathKind KindOf(const TText& path) override {
    return files_.count(path) != 0 ? TPathKind::File : TPathKind::Missing;
  }
  TFileStamp StampOf(const TText& path) override {
    const auto found = files_.find(path);
    if (found == files_.end()) throw TFileError(TFileErrorKind::NotFound, 2, path, "not found");
    return StampOfContent(found->second);
  }
  std::unique_ptr<TFolder> OpenFolder(const TText& folder) override;
  void Move(const TText& from, const TText& to, bool replace) {
    const auto source = files_.find(from);
    if (source == files_.end()) throw TFileError(TFileErrorKind::NotFound, 2, from, "not found");
    if (files_.count(to) && !replace)
      throw TFileError(TFileErrorKind::AlreadyExists, 183, to, "target exists");
    TContent content = source->second;
    files_.erase(source);
    files_[to] = content;
  }
  void Delete(const TText& path) {
    if (files_.erase(path) == 0) throw TFileError(TFileErrorKind::NotFound, 2, path, "not found");
  }

  // Names that cannot be opened, and reads of a file that end after n bytes.
  std::set<TText> Locked;
  std::map<TText, std::size_t> ReadLimits;

 private:
  class TMemoryFile : public TFile {
   public:
    TMemoryFile(TMemoryFileSystem& fs, TContent content, TText path, bool writable,
                std::size_t readLimit)
        : fs_(fs),
          content_(std::move(content)),
          path_(std::move(path)),
          writable_(writable),
          readLimit_(readLimit) {}

    std::size_t Read(void* buffer, std::size_t size) override {
      const std::size_t end = std::min(content_->size(), readLimit_);
      const std::size_t n = position_ >= end ? 0 : std::min(size, end - position_);
      if (n > 0) std::memcpy(buffer, content_->data() + position_, n);
      position_ += n;
      return n;
    }
    int64_t Size() override { return int64_t(content_->size()); }
    int64_t Position() override { return int64_t(position_); }
    void Write(const void* data, std::size_t size) override {
      if (!writable_) throw TFileError(TFileErrorKind::AccessDenied, 5, path_, "read-only");
      if (content_->size() < position_ + size) content_->resize(position_ + size);
      if (size > 0) std::memcpy(content_->data() + position_, data, size);
      position_ += size;
    }
    void Seek(int64_t position) override { position_ = std::size_t(position); }
    void Flush() override {}
    void Close() override {}
    TFileStamp Stamp() override { return StampOfContent(content_); }
    std::unique_ptr<TFile> Reopen() override {
      return std::make_unique<TMemoryFile>(fs_, content_, path_, false, readLimit_);
    }
    // Names in a file's folder: the folder part of its whole name.
    void MoveTo(const TText& to) override {
      CheckStillNamed();
      const TText target = SplitPath(path_).Folder + to;
      fs_.Move(path_, target, false);
      path_ = target;
    }
    void DeleteAndClose() override {
      CheckStillNamed();
      fs_.Delete(path_);
    }
    void ReplaceWith(TFile& replacement, const TText&) override {
      auto& other = dynamic_cast<TMemoryFile&>(replacement);
      CheckStillNamed();
      other.CheckStillNamed();
      fs_.Move(other.path_, path_, true);
      other.path_ = path_;
    }
    unsigned CopyProtectionFrom(TFile&) override { return ProtectionKept; }

   private:
    void CheckStillNamed() const {
      const auto found = fs_.files_.find(path_);
      if (found == fs_.files_.end() || found->second != content_)
        throw TFileError(TFileErrorKind::Changed, 0, path_, "the file was replaced");
    }

    TMemoryFileSystem& fs_;
    TContent content_;
    TText path_;
    bool writable_;
    std::size_t readLimit_;
    std::size_t position_ = 0;
  };

  // A file's identity is its shared content.
  static TFileStamp StampOfContent(const TContent& content) {
    TFileStamp stamp;
    stamp.Id = uint64_t(reinterpret_cast<uintptr_t>(content.get()));
    stamp.Size = int64_t(content->size());
    return stamp;
  }

  std::map<TText, TContent> files_;
};

// A folder of a file system that knows only whole names: each entry is the
// folder's text followed by the entry's name. Nothing is a link or locked.
class TPrefixFolder : public TFolder {
 public:
  TPrefixFolder(TFileSystem& fs, const TText& folder) : fs_(fs), folder_(folder) {}
  std::unique_ptr<TFile> Open(const TText& name, TOpenMode mode) override {
    return fs_.Open(folder_ + name, mode);
  }
  TPathKind KindOf(const TText& name) override { return fs_.KindOf(folder_ + name); }
  bool IsLink(const TText&) override { return false; }
  TFileStamp StampOf(const TText& name) override { return fs_.StampOf(folder_ + name); }
  bool IsLocked(const TText&) override { return false; }
  TRemoval RemovalOf(const TText&) override { return TRemoval::Allowed; }
  std::vector<TText> Names() override { return {}; }
  bool NameFits(const TText&) override { return true; }
  void Flush() override {}
  void CheckStillNamed() override {}

 private:
  TFileSystem& fs_;
  TText folder_;
};

inline std::unique_ptr<TFolder> TMemoryFileSystem::OpenFolder(const TText& folder) {
  return std::make_unique<TPrefixFolder>(*this, folder);
}

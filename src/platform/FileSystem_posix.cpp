// Files through POSIX calls. Paths are UTF-16 text and reach the system as
// UTF-8; offsets are 64-bit also on 32-bit systems, so files over 4 GiB work.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/Utf8.h"
#include "platform/FileSystem.h"

static_assert(sizeof(off_t) >= 8, "file offsets must be 64-bit");

namespace {

TFileErrorKind KindOf(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR: return TFileErrorKind::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return TFileErrorKind::AccessDenied;
    case ETXTBSY:
    case EBUSY: return TFileErrorKind::InUse;
    case EISDIR:
    case ENXIO:  // a pipe without a reader, a device that is not there
      return TFileErrorKind::NotAFile;
    case EEXIST: return TFileErrorKind::AlreadyExists;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return TFileErrorKind::DiskFull;
    default: return TFileErrorKind::Other;
  }
}

[[noreturn]] void ThrowFileError(int code, const char* operation, const TText& path,
                                 const TText& secondPath = TText()) {
  ThrowFileProblem(KindOf(code), code, operation, path, secondPath);
}

// Each call takes its own errno; the paths are needed only for the message.
[[noreturn]] void ThrowErrno(const char* operation, const TText& path,
                             const TText& secondPath = TText()) {
  ThrowFileError(errno, operation, path, secondPath);
}

// Larger requests go in pieces; read and write may move less than asked anyway.
constexpr std::size_t MaxTransfer = std::size_t(1) << 30;

TFileStamp StampOfStatus(const struct stat& status) {
  TFileStamp stamp;
  stamp.Volume = static_cast<uint64_t>(status.st_dev);
  stamp.Id = static_cast<uint64_t>(status.st_ino);
  stamp.Size = static_cast<int64_t>(status.st_size);
  stamp.Modified = int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.Changed = int64_t(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
  return stamp;
}

bool MoveNoReplace(const char* from, const char* to);
int OpenFile(const TText& path, int flags);

class TPosixFile : public TFile {
 public:
  TPosixFile(int fd, const TText& path) : fd_(fd), path_(path) { expected_ = Stamp(); }
  ~TPosixFile() override {
    if (fd_ >= 0) close(fd_);
  }
  TPosixFile(const TPosixFile&) = delete;
  TPosixFile& operator=(const TPosixFile&) = delete;

  std::size_t Read(void* buffer, std::size_t size) override {
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = read(fd_, out + done, std::min(size - done, MaxTransfer));
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("read", path_);
      }
      if (got == 0) break;  // end of file
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void Write(const void* data, std::size_t size) override {
    const char* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t put = write(fd_, in + done, std::min(size - done, MaxTransfer));
      if (put < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("write", path_);
      }
      // Moving nothing without an error would loop for ever.
      if (put == 0) ThrowFileError(EIO, "write", path_);
      done += static_cast<std::size_t>(put);
    }
  }

  int64_t Size() override {
    struct stat status;
    if (fstat(fd_, &status) != 0) ThrowErrno("get the size of", path_);
    return static_cast<int64_t>(status.st_size);
  }

  int64_t Position() override {
    const off_t position = lseek(fd_, 0, SEEK_CUR);
    if (position < 0) ThrowErrno("get the position in", path_);
    return static_cast<int64_t>(position);
  }

  void Seek(int64_t position) override {
    if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) ThrowErrno("seek in", path_);
  }

  void Flush() override {
    if (fsync(fd_) != 0) ThrowErrno("flush", path_);
    expected_ = Stamp();
  }

  // A second Close has nothing left to do. The descriptor is gone after close
  // even when it reports an error (also EINTR), so it is never closed twice.
  void Close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) ThrowErrno("close", path_);
  }

  TFileStamp Stamp() override {
    struct stat status;
    if (fstat(fd_, &status) != 0) ThrowErrno("examine", path_);
    return StampOfStatus(status);
  }

  // By name, then proven to be this same file: POSIX has no way to open a
  // descriptor's file anew.
  std::unique_ptr<TFile> Reopen() override {
    const int fd = OpenFile(path_, O_RDONLY);
    std::unique_ptr<TFile> file(new TPosixFile(fd, path_));
    if (!file->Stamp().IsSameFile(Stamp())) ThrowChanged("read again");
    return file;
  }

  // POSIX renames by name only. The name is checked to lead to this file just
  // before, and the new name just after; a file that another program slipped in
  // between is put back where it was.
  void MoveTo(const TText& to) override {
    CheckUnchanged("move");
    const std::string source = Utf8FromText(path_), target = Utf8FromText(to);
    if (!MoveNoReplace(source.c_str(), target.c_str())) ThrowErrno("move", path_, to);
    if (!NameLeadsHere(target)) {
      MoveNoReplace(target.c_str(), source.c_str());
      ThrowChanged("move");
    }
    path_ = to;
    expected_ = Stamp();  // a rename changes the change time
  }

  void DeleteAndClose() override {
    CheckUnchanged("delete");
    if (unlink(Utf8FromText(path_).c_str()) != 0) ThrowErrno("delete", path_);
    Close();
  }

  // The two names are exchanged in one step, then the file now under the
  // replacement's name is proven to be this one before it is deleted; another
  // program's file that slipped in is exchanged back, untouched.
  void ReplaceWith(const TText& replacement, const TText& asideName) override {
    (void)asideName;
    CheckUnchanged("replace");
    const std::string name = Utf8FromText(path_), other = Utf8FromText(replacement);
#ifdef RENAME_EXCHANGE
    if (renameat2(AT_FDCWD, other.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE) == 0) {
      // The exchange itself moved the change time; size and content time must stand.
      const TFileStamp now = Stamp();
      if (!NameLeadsHere(other) || now.Size != expected_.Size ||
          now.Modified != expected_.Modified) {
        renameat2(AT_FDCWD, other.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE);
        ThrowChanged("replace");
      }
      if (unlink(other.c_str()) != 0) ThrowErrno("delete", replacement);
      Close();
      return;
    }
    if (errno != EINVAL && errno != ENOSYS) ThrowErrno("move", replacement, path_);
#endif
    // No exchange on this file system: the check just made has to do.
    if (rename(other.c_str(), name.c_str()) != 0) ThrowErrno("move", replacement, path_);
    Close();
  }

 private:
  [[noreturn]] void ThrowChanged(const char* operation) const {
    throw TFileError(TFileErrorKind::Changed, 0, path_,
                     std::string("cannot ") + operation + " '" + Utf8FromText(path_) +
                         "': another program changed or replaced it");
  }

  bool NameLeadsHere(const std::string& name) {
    struct stat status;
    return stat(name.c_str(), &status) == 0 && StampOfStatus(status).IsSameFile(Stamp());
  }

  // POSIX has no share modes: the name is checked to lead to this file, and the
  // file to be as this handle left it, right before it is acted on.
  void CheckUnchanged(const char* operation) {
    if (!NameLeadsHere(Utf8FromText(path_)) || Stamp() != expected_) ThrowChanged(operation);
  }

  int fd_;
  TText path_;
  TFileStamp expected_;
};

int OpenFlags(TOpenMode mode) {
  switch (mode) {
    case TOpenMode::Read:
    case TOpenMode::Hold:
    case TOpenMode::HoldToRemove: return O_RDONLY;
    case TOpenMode::HoldToDestroy: return O_RDWR;
    case TOpenMode::WriteExisting: return O_WRONLY;
    case TOpenMode::CreateNew:
      // Read access too, so a new file can be checked through the same descriptor.
      return O_RDWR | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

// Only ordinary files open. O_NONBLOCK keeps the open of a pipe from waiting for
// a writer; it is cleared once the file is known to be ordinary.
int OpenFile(const TText& path, int flags) {
  const std::string name = Utf8FromText(path);
  int fd;
  do {
    fd = open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowErrno("open", path);
  struct stat status;
  const bool examined = fstat(fd, &status) == 0;
  if (!examined || !S_ISREG(status.st_mode)) {
    const int code = !examined ? errno : S_ISDIR(status.st_mode) ? EISDIR : ENXIO;
    close(fd);
    ThrowFileError(code, "open", path);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A rename is durable only once its folder is on disk. A folder that cannot be
// opened for reading cannot be synced by this process; the rename stands anyway.
void SyncDirectory(const std::string& directory, const TText& pathForErrors) {
  int fd;
  do {
    fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  const int result = fsync(fd);
  const int code = errno;
  close(fd);
  // Some file systems cannot sync a folder at all (EINVAL); they have nothing to flush.
  if (result != 0 && code != EINVAL) ThrowFileError(code, "flush the folder of", pathForErrors);
}

bool IsUnsupported(int code) {
  return code == EINVAL || code == ENOSYS || code == EPERM || code == EOPNOTSUPP ||
         code == ENOTSUP || code == EMLINK;
}

// Moves without ever replacing an existing target. Returns false with errno set.
bool MoveNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A second name that is then dropped: link refuses a taken name by itself.
  if (link(from, to) == 0) {
    if (unlink(from) == 0) return true;
    const int code = errno;
    unlink(to);
    errno = code;
    return false;
  }
  if (!IsUnsupported(errno)) return false;
  // The file system has no links either; a name taken in the instant between
  // the test and the rename is the one case left open.
  struct stat status;
  if (lstat(to, &status) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from, to) == 0;
}

class TPosixFileSystem : public TFileSystem {
 public:
  std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) override {
    return std::unique_ptr<TFile>(new TPosixFile(OpenFile(path, OpenFlags(mode)), path));
  }

  bool FileExists(const TText& path) override { return KindOf(path) == TPathKind::File; }

  TPathKind KindOf(const TText& path) override {
    const std::string name = Utf8FromText(path);
    struct stat status;
    if (lstat(name.c_str(), &status) != 0) return TPathKind::Missing;
    if (S_ISLNK(status.st_mode) && stat(name.c_str(), &status) != 0) return TPathKind::BrokenLink;
    if (S_ISREG(status.st_mode)) return TPathKind::File;
    if (S_ISDIR(status.st_mode)) return TPathKind::Folder;
    return TPathKind::Special;
  }

  TFileStamp StampOf(const TText& path) override {
    struct stat status;
    if (stat(Utf8FromText(path).c_str(), &status) != 0) ThrowErrno("examine", path);
    return StampOfStatus(status);
  }

  void Move(const TText& from, const TText& to, bool replace) override {
    const std::string source = Utf8FromText(from);
    const std::string target = Utf8FromText(to);
    const bool moved = replace ? rename(source.c_str(), target.c_str()) == 0
                               : MoveNoReplace(source.c_str(), target.c_str());
    if (!moved) ThrowErrno("move", from, to);
  }

  void FlushFolderOf(const TText& path) override {
    SyncDirectory(DirectoryOf(Utf8FromText(path)), path);
  }

  void Delete(const TText& path) override {
    if (unlink(Utf8FromText(path).c_str()) != 0) ThrowErrno("delete", path);
  }
};

}  // namespace

TFileSystem& SystemFileSystem() {
  static TPosixFileSystem fileSystem;
  return fileSystem;
}

uint32_t SystemTickCount() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t milliseconds =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(milliseconds);
}

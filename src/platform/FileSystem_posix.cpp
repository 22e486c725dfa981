// Files through POSIX calls. Paths are UTF-16 text and reach the system as
// UTF-8; offsets are 64-bit also on 32-bit systems, so files over 4 GiB work.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    case EMFILE:
    case ENFILE: return TFileErrorKind::TooManyOpen;
    case EFBIG: return TFileErrorKind::TooLarge;  // the file size limit (ulimit -f)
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
  stamp.Links = static_cast<uint32_t>(status.st_nlink);
  stamp.ReadOnly = (status.st_mode & S_IWUSR) == 0;
  return stamp;
}

// A folder's descriptor, shared by the folder and the files opened in it, so
// that a file can still act on its name after the folder object is gone.
class TFolderHandle {
 public:
  explicit TFolderHandle(int fd) : fd_(fd) {}
  ~TFolderHandle() {
    if (fd_ >= 0 && fd_ != AT_FDCWD) close(fd_);
  }
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};
using TFolderRef = std::shared_ptr<TFolderHandle>;

TFolderRef CurrentFolder() {
  static const TFolderRef current = std::make_shared<TFolderHandle>(AT_FDCWD);
  return current;
}

bool MoveNoReplace(int folder, const char* from, const char* to);
int OpenIn(int folder, const std::string& name, TOpenMode mode, const TText& pathForErrors);

bool IsUnsupported(int code) {
  return code == EINVAL || code == ENOSYS || code == EPERM || code == EOPNOTSUPP ||
         code == ENOTSUP || code == EMLINK;
}

// This process may set aside the sticky bit's rule: root, or whoever holds
// CAP_FOWNER (Linux tells; elsewhere root is taken at its word).
bool MayRemoveOthersFiles() {
#ifdef __linux__
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) == 0)
    return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
#endif
  return geteuid() == 0;
}

// An immutable or append-only file or folder keeps its names, whoever asks.
bool KeepsItsNames(int fd) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  int flags = 0;
  if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
    return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
#else
  (void)fd;
#endif
  return false;
}

// Renaming and deleting an entry takes the right to write in its folder and
// to search it; in a folder with the sticky bit (/tmp) also the file's own
// or the folder's owner, or a privilege. `fileFd` may be -1 (the file could
// not be opened to look at): its flags then go unchecked.
TRemoval RemovalIn(int folder, const struct stat& file, int fileFd) {
  struct stat held;
  if (fstatat(folder, ".", &held, 0) != 0 || faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
    return TRemoval::FolderDenied;
  if ((held.st_mode & S_ISVTX) && geteuid() != file.st_uid && geteuid() != held.st_uid &&
      !MayRemoveOthersFiles())
    return TRemoval::OthersFile;
  if (KeepsItsNames(fileFd)) return TRemoval::Protected;
  const int self = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool kept = KeepsItsNames(self);
  if (self >= 0) close(self);
  return kept ? TRemoval::Protected : TRemoval::Allowed;
}

// A name that is a whole path is looked at in the folder it names.
int FolderOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return AT_FDCWD;
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The names of a file's extended attributes; empty where there are none or the
// file system has none.
std::vector<std::string> AttributeNames(int fd) {
  std::vector<std::string> result;
  ssize_t size = flistxattr(fd, nullptr, 0);
  if (size <= 0) return result;
  std::string names(std::size_t(size), '\0');
  size = flistxattr(fd, &names[0], names.size());
  if (size < 0) return result;
  for (std::size_t at = 0; at < std::size_t(size);) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    if (!name.empty()) result.push_back(name);
  }
  return result;
}

bool IsAccessList(const std::string& name) {
  return name.compare(0, 16, "system.posix_acl") == 0;
}

// The extended attributes of `source` onto `target`; the access lists travel
// as the attributes "system.posix_acl_*". What `target` got from its folder
// when it was made (a default access list) and `source` lacks goes: it would
// let others in. Labels the system sets by itself (security.*) stay. Returns
// the parts that failed.
unsigned CopyExtendedAttributes(int source, int target) {
  const std::vector<std::string> wanted = AttributeNames(source);
  unsigned lost = ProtectionKept;
  for (const std::string& name : AttributeNames(target)) {
    if (name.compare(0, 9, "security.") == 0) continue;
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) continue;
    if (fremovexattr(target, name.c_str()) != 0)
      lost |= IsAccessList(name) ? ProtectionAccessList : ProtectionExtended;
  }
  for (const std::string& name : wanted) {
    std::string value;
    ssize_t length = fgetxattr(source, name.c_str(), nullptr, 0);
    if (length > 0) {
      value.resize(std::size_t(length));
      length = fgetxattr(source, name.c_str(), &value[0], value.size());
    }
    if (length < 0 || fsetxattr(target, name.c_str(), value.data(), std::size_t(length), 0) != 0) {
      // A label the system sets by itself may refuse a copy of the same value;
      // that is no loss.
      std::string present(value.size() + 1, '\0');
      const ssize_t got = fgetxattr(target, name.c_str(), &present[0], present.size());
      if (length >= 0 && got == length && present.compare(0, std::size_t(got), value) == 0)
        continue;
      lost |= IsAccessList(name) ? ProtectionAccessList : ProtectionExtended;
    }
  }
  return lost;
}

// The original's mode, less what would let anyone read the copy who could
// not read the original, given the parts of its protection the copy lacks.
// Another group's members, an owner's former group or the former owner
// itself could otherwise gain: a group not given gets no rights and leaves
// others no more than the original's group had; an owner not given leaves
// group and others no more than the original owner had; without the access
// list (or with one the folder gave that could not go) the owner alone keeps
// rights. A set-ID bit goes with the owner or group it was for.
mode_t ModeNoWiderThan(mode_t mode, unsigned lost) {
  mode_t owner = (mode >> 6) & 7, group = (mode >> 3) & 7, other = mode & 7;
  mode_t special = mode & (S_ISUID | S_ISGID | S_ISVTX);
  if (lost & ProtectionOwner) {
    group &= owner;
    other &= owner;
    special &= ~mode_t(S_ISUID);
  }
  if (lost & ProtectionGroup) {
    other &= group;
    group = 0;
    special &= ~mode_t(S_ISGID);
  }
  if (lost & ProtectionAccessList) group = other = 0;
  return special | owner << 6 | group << 3 | other;
}

class TPosixFile : public TFile {
 public:
  // `name` is the file's entry in `folder` (a whole path for the current folder).
  TPosixFile(int fd, TFolderRef folder, const std::string& name, const TText& path,
             bool created = false)
      : fd_(fd), folder_(std::move(folder)), name_(name), path_(path), created_(created) {
    expected_ = Stamp();
  }
  ~TPosixFile() override {
    if (fd_ >= 0) close(fd_);
  }
  TPosixFile(const TPosixFile&) = delete;
  TPosixFile& operator=(const TPosixFile&) = delete;

  // Positional reads and writes: a reader made by Reopen shares the
  // descriptor's file but keeps a position of its own.
  std::size_t Read(void* buffer, std::size_t size) override {
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got =
          pread(fd_, out + done, std::min(size - done, MaxTransfer), static_cast<off_t>(position_));
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("read", path_);
      }
      if (got == 0) break;  // end of file
      done += static_cast<std::size_t>(got);
      position_ += got;
    }
    return done;
  }

  void Write(const void* data, std::size_t size) override {
    const char* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t put =
          pwrite(fd_, in + done, std::min(size - done, MaxTransfer), static_cast<off_t>(position_));
      if (put < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("write", path_);
      }
      // Moving nothing without an error would loop for ever.
      if (put == 0) ThrowFileError(EIO, "write", path_);
      done += static_cast<std::size_t>(put);
      position_ += put;
    }
  }

  int64_t Size() override {
    struct stat status;
    if (fstat(fd_, &status) != 0) ThrowErrno("get the size of", path_);
    return static_cast<int64_t>(status.st_size);
  }

  int64_t Position() override { return position_; }

  void Seek(int64_t position) override {
    if (position < 0) ThrowFileError(EINVAL, "seek in", path_);
    position_ = position;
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

  std::unique_ptr<TFile> Reopen() override {
    const int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) ThrowErrno("read again", path_);
    return std::unique_ptr<TFile>(new TPosixFile(fd, folder_, name_, path_, created_));
  }

  // POSIX renames by name only. The name is checked to lead to this file just
  // before, and the new name just after; a file that another program slipped in
  // between is put back where it was.
  void MoveTo(const TText& to) override {
    CheckUnchanged("move");
    const std::string target = Utf8FromText(to);
    if (!MoveNoReplace(folder_->Fd(), name_.c_str(), target.c_str())) ThrowErrno("move", path_, to);
    if (!NameLeadsHere(target)) {
      MoveNoReplace(folder_->Fd(), target.c_str(), name_.c_str());
      ThrowChanged("move");
    }
    name_ = target;
    path_ = PathBeside(to);
    expected_ = Stamp();  // a rename changes the change time
  }

  void DeleteAndClose() override {
    CheckUnchanged("delete");
    if (unlinkat(folder_->Fd(), name_.c_str(), 0) != 0) ThrowErrno("delete", path_);
    Close();
  }

  // The two names are exchanged in one step, then each is proven to lead to
  // the other file before this one is deleted; a file that another program
  // slipped in is exchanged back, untouched.
  void ReplaceWith(TFile& replacement, const TText& asideName) override {
    (void)asideName;
    auto& other = dynamic_cast<TPosixFile&>(replacement);
    CheckUnchanged("replace");
    other.CheckUnchanged("move");
    const int folder = folder_->Fd();
#ifdef RENAME_EXCHANGE
    if (renameat2(folder, other.name_.c_str(), folder, name_.c_str(), RENAME_EXCHANGE) == 0) {
      // The exchange itself moved the change time; size and content time must stand.
      const TFileStamp now = Stamp();
      std::swap(name_, other.name_);
      if (!NameLeadsHere(name_) || !other.NameLeadsHere(other.name_) ||
          now.Size != expected_.Size || now.Modified != expected_.Modified) {
        renameat2(folder, other.name_.c_str(), folder, name_.c_str(), RENAME_EXCHANGE);
        std::swap(name_, other.name_);
        ThrowChanged("replace");
      }
      std::swap(path_, other.path_);
      if (unlinkat(folder, name_.c_str(), 0) != 0) ThrowErrno("delete", path_);
      Close();
      other.expected_ = other.Stamp();
      return;
    }
    if (errno != EINVAL && errno != ENOSYS) ThrowErrno("move", other.path_, path_);
#endif
    // No exchange on this file system: the checks just made have to do.
    if (renameat(folder, other.name_.c_str(), folder, name_.c_str()) != 0)
      ThrowErrno("move", other.path_, path_);
    other.name_ = name_;
    other.path_ = path_;
    other.expected_ = other.Stamp();
    Close();
  }

  unsigned CopyProtectionFrom(TFile& source) override {
    const int from = dynamic_cast<TPosixFile&>(source).fd_;
    struct stat original, own;
    if (fstat(from, &original) != 0) ThrowErrno("examine", path_);
    if (fstat(fd_, &own) != 0) ThrowErrno("examine", path_);
    if (own.st_uid != original.st_uid || own.st_gid != original.st_gid) {
      // The group alone may still be ours to give.
      if (fchown(fd_, original.st_uid, original.st_gid) != 0 && own.st_gid != original.st_gid)
        (void)fchown(fd_, uid_t(-1), original.st_gid);
      if (fstat(fd_, &own) != 0) ThrowErrno("examine", path_);
    }
    unsigned lost = ProtectionKept;
    if (own.st_uid != original.st_uid) lost |= ProtectionOwner;
    if (own.st_gid != original.st_gid) lost |= ProtectionGroup;
    lost |= CopyExtendedAttributes(from, fd_);
    // Last: a change of owner clears the set-ID bits, and the access list's
    // mask is the group's bits.
    if (fchmod(fd_, ModeNoWiderThan(original.st_mode, lost)) != 0)
      ThrowErrno("set the permissions of", path_);
    expected_ = Stamp();
    return lost;
  }

 private:
  [[noreturn]] void ThrowChanged(const char* operation) const {
    throw TFileError(TFileErrorKind::Changed, 0, path_,
                     std::string("cannot ") + operation + " '" + Utf8FromText(path_) +
                         "': another program changed or replaced it");
  }

  // The message name of another entry in this file's folder.
  TText PathBeside(const TText& name) const {
    const TPathParts parts = SplitPath(path_);
    return parts.Folder + name;
  }

  bool NameLeadsHere(const std::string& name) {
    struct stat status;
    return fstatat(folder_->Fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           StampOfStatus(status).IsSameFile(Stamp());
  }

  // POSIX has no share modes: the name is checked to lead to this file, and a
  // held file to be as this handle left it, right before it is acted on. A
  // file this handle created is written by it all along; its name must be true.
  void CheckUnchanged(const char* operation) {
    if (!NameLeadsHere(name_) || (!created_ && Stamp() != expected_)) ThrowChanged(operation);
  }

  int fd_;
  TFolderRef folder_;
  std::string name_;
  TText path_;
  int64_t position_ = 0;
  TFileStamp expected_;
  bool created_ = false;
};

int OpenFlags(TOpenMode mode) {
  switch (mode) {
    case TOpenMode::Read:
    case TOpenMode::Hold: return O_RDONLY;
    case TOpenMode::HoldToRemove: return O_RDONLY | O_NOFOLLOW;
    case TOpenMode::HoldToDestroy: return O_RDWR | O_NOFOLLOW;
    case TOpenMode::WriteExisting: return O_WRONLY | O_NOFOLLOW;
    case TOpenMode::CreateNew:
      // Read access too, so a new file can be checked through the same descriptor.
      return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return O_RDONLY;
}

// A shared lock for every run that reads a file it holds, an exclusive one for
// the run that destroys it; a file system without locks has nobody to keep
// out. A reader's lock lasts a moment when it only looks: the destroying run
// gives such a moment time to pass before it gives up.
bool TakeLock(int fd, TOpenMode mode) {
  const bool exclusive = mode == TOpenMode::HoldToDestroy;
  if (!exclusive && mode != TOpenMode::Hold && mode != TOpenMode::HoldToRemove) return true;
  for (int attempt = 0;; ++attempt) {
    if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    if (!exclusive || attempt == 20) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

// HoldToRemove and HoldToDestroy hold a file that this process may rename and
// delete where it lies, as Windows' delete access does.
TRemoval RemovalOfOpened(int folder, const std::string& name, int fd, const struct stat& status) {
  if (folder != AT_FDCWD || name.find('/') == std::string::npos)
    return RemovalIn(folder, status, fd);
  const int parent = FolderOfPath(name);
  if (parent < 0) return TRemoval::FolderDenied;
  const TRemoval removal = RemovalIn(parent, status, fd);
  close(parent);
  return removal;
}

// Only ordinary files open. O_NONBLOCK keeps the open of a pipe from waiting for
// a writer; it is cleared once the file is known to be ordinary. A new file is
// readable by its owner only until it gets the original's protection.
int OpenIn(int folder, const std::string& name, TOpenMode mode, const TText& pathForErrors) {
  const int flags = OpenFlags(mode);
  int fd;
  do {
    fd = openat(folder, name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // O_NOFOLLOW met a link where a file of ours was expected.
    if (errno == ELOOP && (flags & O_NOFOLLOW))
      ThrowFileProblem(TFileErrorKind::Changed, ELOOP, "open", pathForErrors);
    ThrowErrno("open", pathForErrors);
  }
  struct stat status;
  const bool examined = fstat(fd, &status) == 0;
  if (!examined || !S_ISREG(status.st_mode)) {
    const int code = !examined ? errno : S_ISDIR(status.st_mode) ? EISDIR : ENXIO;
    close(fd);
    ThrowFileError(code, "open", pathForErrors);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // A second run finds the lock and knows the file is being written.
  if (flags & O_CREAT) (void)flock(fd, LOCK_EX | LOCK_NB);
  if ((mode == TOpenMode::HoldToRemove || mode == TOpenMode::HoldToDestroy) &&
      RemovalOfOpened(folder, name, fd, status) != TRemoval::Allowed) {
    close(fd);
    ThrowFileProblem(TFileErrorKind::AccessDenied, EPERM, "move or delete", pathForErrors);
  }
  if (!TakeLock(fd, mode)) {
    close(fd);
    ThrowFileProblem(TFileErrorKind::Locked, EWOULDBLOCK, "open", pathForErrors);
  }
  return fd;
}

// Some file systems cannot sync a folder at all (EINVAL); they have nothing to flush.
void SyncFolder(int fd, const TText& pathForErrors) {
  if (fsync(fd) != 0 && errno != EINVAL) ThrowErrno("flush the folder", pathForErrors);
}

// Moves without ever replacing an existing target. Returns false with errno set.
bool MoveNoReplace(int folder, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A second name that is then dropped: link refuses a taken name by itself.
  if (linkat(folder, from, folder, to, 0) == 0) {
    if (unlinkat(folder, from, 0) == 0) return true;
    const int code = errno;
    unlinkat(folder, to, 0);
    errno = code;
    return false;
  }
  if (!IsUnsupported(errno)) return false;
  // The file system has no links either; a name taken in the instant between
  // the test and the rename is the one case left open.
  struct stat status;
  if (fstatat(folder, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return renameat(folder, from, folder, to) == 0;
}

TPathKind KindOfEntry(int folder, const std::string& name) {
  struct stat status;
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return TPathKind::Missing;
  if (S_ISLNK(status.st_mode) && fstatat(folder, name.c_str(), &status, 0) != 0)
    return TPathKind::BrokenLink;
  if (S_ISREG(status.st_mode)) return TPathKind::File;
  if (S_ISDIR(status.st_mode)) return TPathKind::Folder;
  return TPathKind::Special;
}

class TPosixFolder : public TFolder {
 public:
  TPosixFolder(TFolderRef folder, const TText& path) : folder_(std::move(folder)), path_(path) {}

  std::unique_ptr<TFile> Open(const TText& name, TOpenMode mode) override {
    const std::string entry = Utf8FromText(name);
    const int fd = OpenIn(folder_->Fd(), entry, mode, path_ + name);
    return std::unique_ptr<TFile>(
        new TPosixFile(fd, folder_, entry, path_ + name, mode == TOpenMode::CreateNew));
  }

  TPathKind KindOf(const TText& name) override {
    return KindOfEntry(folder_->Fd(), Utf8FromText(name));
  }

  std::unique_ptr<TFolder> OpenFolder(const TText& name) override {
    const TText path = path_ + name;
    int fd;
    do {
      fd = openat(folder_->Fd(), Utf8FromText(name).c_str(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) ThrowErrno("open the folder", path);
    return std::unique_ptr<TFolder>(
        new TPosixFolder(std::make_shared<TFolderHandle>(fd), path + u"/"));
  }

  bool IsLink(const TText& name) override {
    struct stat status;
    return fstatat(folder_->Fd(), Utf8FromText(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(status.st_mode);
  }

  TFileStamp StampOf(const TText& name) override {
    struct stat status;
    if (fstatat(folder_->Fd(), Utf8FromText(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
      ThrowErrno("examine", path_ + name);
    return StampOfStatus(status);
  }

  bool IsLocked(const TText& name) override {
    const int fd = openat(folder_->Fd(), Utf8FromText(name).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
  }

  TRemoval RemovalOf(const TText& name) override {
    const std::string entry = Utf8FromText(name);
    // An entry that cannot be looked at counts as nobody's: in a sticky folder
    // it is then refused, as it is anyone's but ours.
    struct stat status = {};
    status.st_uid = uid_t(-1);
    if (fstatat(folder_->Fd(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
      return RemovalIn(folder_->Fd(), status, -1);
    const int fd = S_ISREG(status.st_mode) ? openat(folder_->Fd(), entry.c_str(),
                                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                                           : -1;
    const TRemoval removal = RemovalIn(folder_->Fd(), status, fd);
    if (fd >= 0) close(fd);
    return removal;
  }

  // Through a descriptor of its own: the held one keeps its place for others.
  std::vector<TText> Names() override {
    std::vector<TText> names;
    const int fd = openat(folder_->Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) ThrowErrno("list", path_.empty() ? TText(u".") : path_);
    DIR* listing = fdopendir(fd);
    if (listing == nullptr) {
      close(fd);
      ThrowErrno("list", path_.empty() ? TText(u".") : path_);
    }
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(TextFromUtf8(name));
    }
    closedir(listing);
    return names;
  }

  bool NameFits(const TText& name) override {
    const long limit = folder_->Fd() == AT_FDCWD ? pathconf(".", _PC_NAME_MAX)
                                                 : fpathconf(folder_->Fd(), _PC_NAME_MAX);
    const std::size_t most = limit > 0 ? std::size_t(limit) : std::size_t(NAME_MAX);
    return Utf8FromText(name).size() <= most;
  }

  void Flush() override { SyncFolder(folder_->Fd(), path_.empty() ? TText(u".") : path_); }

  void CheckStillNamed() override {
    struct stat named, held;
    const std::string path = path_.empty() ? std::string(".") : Utf8FromText(path_);
    if (stat(path.c_str(), &named) != 0 || fstat(folder_->Fd(), &held) != 0 ||
        !StampOfStatus(named).IsSameFile(StampOfStatus(held)))
      throw TFileError(TFileErrorKind::Changed, 0, path_.empty() ? TText(u"./") : path_,
                       "the folder '" + path + "' was moved or replaced by another program");
  }

 private:
  TFolderRef folder_;
  TText path_;
};

class TPosixFileSystem : public TFileSystem {
 public:
  std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) override {
    const std::string name = Utf8FromText(path);
    const int fd = OpenIn(AT_FDCWD, name, mode, path);
    return std::unique_ptr<TFile>(
        new TPosixFile(fd, CurrentFolder(), name, path, mode == TOpenMode::CreateNew));
  }

  bool FileExists(const TText& path) override { return KindOf(path) == TPathKind::File; }

  TPathKind KindOf(const TText& path) override { return KindOfEntry(AT_FDCWD, Utf8FromText(path)); }

  TFileStamp StampOf(const TText& path) override {
    struct stat status;
    if (stat(Utf8FromText(path).c_str(), &status) != 0) ThrowErrno("examine", path);
    return StampOfStatus(status);
  }

  // The folder as it is named now; from here on its name no longer matters.
  std::unique_ptr<TFolder> OpenFolder(const TText& folder) override {
    const std::string name = folder.empty() ? std::string(".") : Utf8FromText(folder);
    int fd;
    do {
      fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) ThrowErrno("open the folder", folder.empty() ? TText(u".") : folder);
    return std::unique_ptr<TFolder>(new TPosixFolder(std::make_shared<TFolderHandle>(fd), folder));
  }
};

}  // namespace

TPathParts SplitPath(const TText& path) {
  const std::size_t slash = path.find_last_of(u'/');
  if (slash == TText::npos) return {TText(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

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

// Files through the Win32 API. Paths are UTF-16 and go to the wide calls as
// they are; offsets and sizes are 64-bit, so files over 4 GiB work.
#include "platform/WinOwners_win.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/Utf8.h"
#include "platform/FileSystem.h"
#include "platform/LongPath.h"

namespace {

// Long relative names are made absolute first: only an absolute path has an
// extended-length form.
TText SystemPathText(const TText& path) {
  if (path.size() < LongPathThreshold || IsAbsoluteWindowsPath(path)) {
    return ExtendedLengthPath(path);
  }
  const wchar_t* relative = Wide(path);
  const DWORD length = GetFullPathNameW(relative, 0, nullptr, nullptr);
  if (length == 0) return path;
  TText full(length, u'\0');
  const DWORD written =
      GetFullPathNameW(relative, length, reinterpret_cast<wchar_t*>(&full[0]), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return ExtendedLengthPath(full);
}

// A path as the wide calls take it (see platform/LongPath.h), alive until the end
// of the call it is written in.
class TSystemPath {
 public:
  explicit TSystemPath(const TText& path) : text_(SystemPathText(path)) {}
  operator const wchar_t*() const { return Wide(text_); }

 private:
  TText text_;
};

TSystemPath WidePath(const TText& path) {
  return TSystemPath(path);
}

TFileErrorKind KindOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return TFileErrorKind::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return TFileErrorKind::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return TFileErrorKind::InUse;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return TFileErrorKind::AlreadyExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return TFileErrorKind::DiskFull;
    default: return TFileErrorKind::Other;
  }
}

[[noreturn]] void ThrowFileError(DWORD code, const char* operation, const TText& path,
                                 const TText& secondPath = TText()) {
  ThrowFileProblem(KindOf(code), static_cast<int>(code), operation, path, secondPath);
}

[[noreturn]] void ThrowNotAFile(const char* operation, const TText& path) {
  ThrowFileProblem(TFileErrorKind::NotAFile, 0, operation, path);
}

[[noreturn]] void ThrowLastError(const char* operation, const TText& path,
                                 const TText& secondPath = TText()) {
  ThrowFileError(GetLastError(), operation, path, secondPath);
}

// Through the file-information classes only: the older call that also fills
// in the volume's serial reads the volume itself, which Wine refuses for its
// root drive (with a warning on every call).
TFileStamp StampOfHandle(HANDLE handle, const TText& path) {
  FILE_ID_INFO id;
  FILE_STANDARD_INFO standard;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    ThrowLastError("examine", path);
  }
  TFileStamp stamp;
  stamp.Volume = id.VolumeSerialNumber;
  uint64_t low = 0, high = 0;
  std::memcpy(&low, id.FileId.Identifier, 8);
  std::memcpy(&high, id.FileId.Identifier + 8, 8);
  stamp.Id = low ^ (high * 0x9E3779B97F4A7C15ull);
  stamp.Size = standard.EndOfFile.QuadPart;
  stamp.Modified = basic.LastWriteTime.QuadPart;
  stamp.Changed = basic.ChangeTime.QuadPart;
  return stamp;
}

// Opens a name only to look at it: attribute access passes every share mode.
TFileHandle OpenToExamine(const TText& path) {
  return TFileHandle(CreateFileW(WidePath(path), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// ReadFile and WriteFile count in 32 bits; larger requests go in pieces.
constexpr std::size_t MaxTransfer = std::size_t(1) << 30;

class TWinFile : public TFile {
 public:
  TWinFile(TFileHandle handle, const TText& path) : handle_(std::move(handle)), path_(path) {}

  std::size_t Read(void* buffer, std::size_t size) override {
    CheckOpen("read");
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      const DWORD want = static_cast<DWORD>(std::min(size - done, MaxTransfer));
      DWORD got = 0;
      if (!ReadFile(handle_.Get(), out + done, want, &got, nullptr)) {
        ThrowLastError("read", path_);
      }
      if (got == 0) break;  // end of file
      done += got;
    }
    return done;
  }

  void Write(const void* data, std::size_t size) override {
    CheckOpen("write");
    const char* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
      const DWORD want = static_cast<DWORD>(std::min(size - done, MaxTransfer));
      DWORD put = 0;
      if (!WriteFile(handle_.Get(), in + done, want, &put, nullptr)) {
        ThrowLastError("write", path_);
      }
      // A successful call that moves nothing would loop for ever.
      if (put == 0) ThrowFileError(ERROR_WRITE_FAULT, "write", path_);
      done += put;
    }
  }

  int64_t Size() override {
    CheckOpen("get the size of");
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.Get(), &size)) ThrowLastError("get the size of", path_);
    return size.QuadPart;
  }

  int64_t Position() override {
    CheckOpen("get the position in");
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(handle_.Get(), zero, &position, FILE_CURRENT)) {
      ThrowLastError("get the position in", path_);
    }
    return position.QuadPart;
  }

  void Seek(int64_t position) override {
    CheckOpen("seek in");
    LARGE_INTEGER target;
    target.QuadPart = position;
    if (!SetFilePointerEx(handle_.Get(), target, nullptr, FILE_BEGIN)) {
      ThrowLastError("seek in", path_);
    }
  }

  void Flush() override {
    CheckOpen("flush");
    if (!FlushFileBuffers(handle_.Get())) ThrowLastError("flush", path_);
  }

  // A second Close has nothing left to do.
  void Close() override {
    // The handle is given up even when the system reports a failure.
    if (handle_ && !handle_.Close()) ThrowLastError("close", path_);
  }

  TFileStamp Stamp() override {
    CheckOpen("examine");
    return StampOfHandle(handle_.Get(), path_);
  }

  // The new handle shares writing and deleting only with the holder's own
  // handle: other programs are still kept out by the holder's share mode.
  std::unique_ptr<TFile> Reopen() override {
    CheckOpen("read again");
    TFileHandle handle(ReOpenFile(handle_.Get(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
    if (!handle) ThrowLastError("read again", path_);
    return std::unique_ptr<TFile>(new TWinFile(std::move(handle), path_));
  }

  // Through the handle, so the file renamed is this one whatever its name
  // leads to meanwhile.
  void MoveTo(const TText& to) override {
    CheckOpen("move");
    const TText target = SystemPathText(to);
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::string buffer(sizeof(FILE_RENAME_INFO) + nameBytes, '\0');
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(&buffer[0]);
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(target.begin(), target.end(), reinterpret_cast<char16_t*>(rename->FileName));
    if (!SetFileInformationByHandle(handle_.Get(), FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size()))) {
      ThrowLastError("move", path_, to);
    }
    path_ = to;
  }

  // Windows renames no file over an open one: this file steps aside through
  // its handle, the replacement takes the name, and this file is deleted. If
  // the name was taken meanwhile, this file goes back and nothing changed.
  void ReplaceWith(const TText& replacement, const TText& asideName) override {
    const TText name = path_;
    MoveTo(asideName);
    if (!MoveFileExW(WidePath(replacement), WidePath(name), MOVEFILE_WRITE_THROUGH)) {
      const DWORD code = GetLastError();
      MoveTo(name);
      ThrowFileError(code, "move", replacement, name);
    }
    // The replacement is in place: the command has succeeded. A file that
    // cannot be deleted through a handle that may delete it is left aside.
    try {
      DeleteAndClose();
    } catch (const TFileError&) {
      Close();
    }
  }

  // The file goes when its last handle closes, which is this one.
  void DeleteAndClose() override {
    CheckOpen("delete");
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(handle_.Get(), FileDispositionInfo, &disposition,
                                    sizeof disposition)) {
      ThrowLastError("delete", path_);
    }
    Close();
  }

 private:
  void CheckOpen(const char* operation) const {
    if (!handle_) ThrowFileError(ERROR_INVALID_HANDLE, operation, path_);
  }

  TFileHandle handle_;
  TText path_;
};

class TWinFileSystem : public TFileSystem {
 public:
  std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) override {
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
      case TOpenMode::Read: break;
      case TOpenMode::Hold: break;
      case TOpenMode::HoldToRemove: access = GENERIC_READ | DELETE; break;
      case TOpenMode::HoldToDestroy: access = GENERIC_READ | GENERIC_WRITE | DELETE; break;
      case TOpenMode::WriteExisting: access = GENERIC_WRITE; break;
      case TOpenMode::CreateNew:
        // Read access too, so a new file can be checked through the same handle.
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = CREATE_NEW;
        break;
    }
    TFileHandle handle(CreateFileW(WidePath(path), access, FILE_SHARE_READ, nullptr, disposition,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
      const DWORD code = GetLastError();
      // A folder refuses to open as a file with "access denied".
      const DWORD attributes = GetFileAttributesW(WidePath(path));
      if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ThrowNotAFile("open", path);
      }
      ThrowFileError(code, "open", path);
    }
    // A pipe or a device opens like a file; only files on a disk are ours.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK) ThrowNotAFile("open", path);
    return std::unique_ptr<TFile>(new TWinFile(std::move(handle), path));
  }

  TPathKind KindOf(const TText& path) override {
    const DWORD attributes = GetFileAttributesW(WidePath(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return FileExists(path) ? TPathKind::File : TPathKind::Missing;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TPathKind::Folder;
    const TFileHandle examined = OpenToExamine(path);
    if (!examined) {
      // A link whose target is gone still has its name.
      return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? TPathKind::BrokenLink : TPathKind::File;
    }
    return GetFileType(examined.Get()) == FILE_TYPE_DISK ? TPathKind::File : TPathKind::Special;
  }

  TFileStamp StampOf(const TText& path) override {
    const TFileHandle examined = OpenToExamine(path);
    if (!examined) ThrowLastError("examine", path);
    return StampOfHandle(examined.Get(), path);
  }

  // Moves are written through; there is nothing left to flush.
  void FlushFolderOf(const TText&) override {}

  bool FileExists(const TText& path) override {
    const DWORD attributes = GetFileAttributesW(WidePath(path));
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
        code == ERROR_INVALID_NAME) {
      return false;
    }
    // A file held open by some programs refuses its attributes (a sharing
    // violation) but is still listed in its folder.
    WIN32_FIND_DATAW found;
    const TFindHandle search(FindFirstFileW(WidePath(path), &found));
    if (!search) return false;
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  void Move(const TText& from, const TText& to, bool replace) override {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of
    // leaving a half-made copy; write-through returns only once it is on disk.
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (replace) flags |= MOVEFILE_REPLACE_EXISTING;
    if (!MoveFileExW(WidePath(from), WidePath(to), flags)) ThrowLastError("move", from, to);
  }

  void Delete(const TText& path) override {
    if (!DeleteFileW(WidePath(path))) ThrowLastError("delete", path);
  }
};

}  // namespace

TFileSystem& SystemFileSystem() {
  static TWinFileSystem fileSystem;
  return fileSystem;
}

uint32_t SystemTickCount() {
  return static_cast<uint32_t>(GetTickCount());
}

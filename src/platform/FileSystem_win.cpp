// Files through the Win32 API, and through ntdll where a name has to be found
// in a held folder: Win32 has no open relative to a folder handle. Paths are
// UTF-16 and go to the wide calls as they are; offsets and sizes are 64-bit, so
// files over 4 GiB work.
#include "platform/WinOwners_win.h"

// After windows.h, which WinOwners_win.h includes.
#include <aclapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Utf8.h"
#include "platform/FileSystem.h"
#include "platform/LongPath.h"
#include "platform/NativeNames_win.h"

namespace {

// ntstatus.h clashes with windows.h; these few are all this file tells apart.
constexpr NTSTATUS StatusFileIsADirectory = static_cast<NTSTATUS>(0xC00000BAu);
constexpr NTSTATUS StatusSharingViolation = static_cast<NTSTATUS>(0xC0000043u);
constexpr NTSTATUS StatusAccessDenied = static_cast<NTSTATUS>(0xC0000022u);
constexpr NTSTATUS StatusProcedureNotFound = static_cast<NTSTATUS>(0xC000007Au);

// The ntdll calls, found at run time: ntdll is in every process, and the
// platform library then needs no import library of its own for them.
struct TNtCalls {
  NTSTATUS(NTAPI* OpenFile)
  (PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG, ULONG, ULONG,
   ULONG, PVOID, ULONG) = nullptr;
  NTSTATUS(NTAPI* SetInformation)
  (HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS) = nullptr;
  ULONG(NTAPI* ErrorOfStatus)(NTSTATUS) = nullptr;
  ULONG(NTAPI* DosDeviceNameOf)(PCWSTR) = nullptr;
};

template <typename TCall>
void Find(HMODULE ntdll, const char* name, TCall& call) {
  call = reinterpret_cast<TCall>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, name)));
}

const TNtCalls& Nt() {
  static const TNtCalls calls = [] {
    TNtCalls found;
    if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
      Find(ntdll, "NtCreateFile", found.OpenFile);
      Find(ntdll, "NtSetInformationFile", found.SetInformation);
      Find(ntdll, "RtlNtStatusToDosError", found.ErrorOfStatus);
      Find(ntdll, "RtlIsDosDeviceName_U", found.DosDeviceNameOf);
    }
    return found;
  }();
  return calls;
}

DWORD ErrorOfStatus(NTSTATUS status) {
  return Nt().ErrorOfStatus ? Nt().ErrorOfStatus(status) : ERROR_PROC_NOT_FOUND;
}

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
// of the call it is written in, and meaning there what it means to every other
// program (platform/NativeNames_win.h).
class TSystemPath {
 public:
  explicit TSystemPath(const TText& path) : text_(SystemPathText(path)) {}
  operator const wchar_t*() const { return Wide(text_); }

 private:
  TText text_;
  TNativeNames native_;
};

TSystemPath WidePath(const TText& path) {
  return TSystemPath(path);
}

TFileErrorKind KindOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:  // a file where a folder was named
      return TFileErrorKind::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return TFileErrorKind::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return TFileErrorKind::InUse;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return TFileErrorKind::AlreadyExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return TFileErrorKind::DiskFull;
    case ERROR_TOO_MANY_OPEN_FILES: return TFileErrorKind::TooManyOpen;
    case ERROR_FILE_TOO_LARGE: return TFileErrorKind::TooLarge;  // past the file system's limit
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

[[noreturn]] void ThrowStatus(NTSTATUS status, const char* operation, const TText& path,
                              const TText& secondPath = TText()) {
  ThrowFileError(ErrorOfStatus(status), operation, path, secondPath);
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
  stamp.Links = standard.NumberOfLinks;
  stamp.ReadOnly = (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  return stamp;
}

DWORD AttributesOf(HANDLE handle) {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    return INVALID_FILE_ATTRIBUTES;
  }
  return basic.FileAttributes;
}

// Only a reparse point that stands for another name (a symbolic link, a
// junction) is a link. Others, such as a synchronised folder's placeholders,
// are the file itself and are opened the ordinary way.
enum class TReparse { None, Link, Other };

TReparse ReparseOf(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return TReparse::None;
    return IsReparseTagNameSurrogate(tag.ReparseTag) ? TReparse::Link : TReparse::Other;
  }
  // Without the tag, any reparse point might lead elsewhere.
  const DWORD attributes = AttributesOf(handle);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
             ? TReparse::Link
             : TReparse::None;
}

// Opens a name only to look at it: attribute access passes every share mode.
TFileHandle OpenToExamine(const TText& path) {
  return TFileHandle(CreateFileW(WidePath(path), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// A folder by a name already in the system's form (SystemPathText).
TFileHandle OpenSystemFolder(const TText& system, DWORD access, DWORD share) {
  const TNativeNames native;
  return TFileHandle(CreateFileW(Wide(system), access, share, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// GENERIC_READ includes READ_CONTROL, which CopyProtectionFrom needs of its
// source; share modes do not restrict it.
bool HasInheritedEntries(PACL list) {
  if (list == nullptr) return false;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (GetAce(list, i, &entry) &&
        (static_cast<ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) != 0) {
      return true;
    }
  }
  return false;
}

// The rights of one entry that matter for who may read or change a file:
// execution of a data file shows nothing of it, and Wine, which keeps access
// as Unix permission bits, adds it to every list it reads back.
ACCESS_MASK RightsOf(ACCESS_MASK mask) {
  return mask & ~static_cast<ACCESS_MASK>(FILE_EXECUTE);
}

// The rights `list` allows `trustee`, less those it denies, entry by entry
// in order as Windows checks them.
ACCESS_MASK AllowedTo(PACL list, PSID trustee) {
  ACCESS_MASK allowed = 0, denied = 0;
  if (list == nullptr) return ~ACCESS_MASK(0);  // no list: everyone may do anything
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(list, i, &entry)) continue;
    const auto* header = static_cast<ACE_HEADER*>(entry);
    if (header->AceFlags & INHERIT_ONLY_ACE) continue;
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      auto* allow = static_cast<ACCESS_ALLOWED_ACE*>(entry);
      if (EqualSid(&allow->SidStart, trustee)) allowed |= allow->Mask & ~denied;
    } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
      auto* deny = static_cast<ACCESS_DENIED_ACE*>(entry);
      if (EqualSid(&deny->SidStart, trustee)) denied |= deny->Mask & ~allowed;
    }
  }
  return RightsOf(allowed);
}

// Someone named in `list` may do more than `other` lets them.
bool GrantsMoreThan(PACL list, PACL other) {
  if (list == nullptr) return other != nullptr;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(list, i, &entry)) continue;
    if (static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const PSID trustee = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
    if ((AllowedTo(list, trustee) & ~AllowedTo(other, trustee)) != 0) return true;
  }
  return false;
}

ACCESS_MASK AccessOf(TOpenMode mode) {
  switch (mode) {
    case TOpenMode::Read:
    case TOpenMode::Hold: return GENERIC_READ;
    case TOpenMode::HoldToRemove: return GENERIC_READ | DELETE;
    case TOpenMode::HoldToDestroy: return GENERIC_READ | GENERIC_WRITE | DELETE;
    case TOpenMode::WriteExisting: return GENERIC_WRITE;
    case TOpenMode::CreateNew:
      // Read access too, so a new file can be checked through the same handle;
      // the rest to move it, delete it and give it the original's protection.
      return GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC | WRITE_OWNER |
             FILE_WRITE_ATTRIBUTES;
  }
  return GENERIC_READ;
}

// A security descriptor whose protected access list lets the current user
// alone in: the new file holds plain text until it gets the protection of the
// file it stands for, and must not inherit a folder's wider access meanwhile.
class TOwnerOnlySecurity {
 public:
  explicit TOwnerOnlySecurity(const TText& pathForErrors) {
    TFileHandle token;
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) {
      ThrowLastError("open", pathForErrors);
    }
    token.Reset(opened);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    user_.resize(std::max<DWORD>(size, sizeof(TOKEN_USER)));
    if (!GetTokenInformation(token.Get(), TokenUser, user_.data(), size, &size)) {
      ThrowLastError("open", pathForErrors);
    }
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
    auto* acl = reinterpret_cast<PACL>(acl_.data());
    if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
        !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
      ThrowLastError("open", pathForErrors);
    }
  }
  TOwnerOnlySecurity(const TOwnerOnlySecurity&) = delete;
  TOwnerOnlySecurity& operator=(const TOwnerOnlySecurity&) = delete;

  PSECURITY_DESCRIPTOR Get() { return &descriptor_; }
  PACL List() { return reinterpret_cast<PACL>(acl_.data()); }

 private:
  // In 8-byte units: a token's SID and an ACL need their natural alignment.
  struct TBytes {
    std::vector<uint64_t> units;
    void resize(std::size_t bytes) { units.assign((bytes + 7) / 8, 0); }
    std::size_t size() const { return units.size() * 8; }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(units.data()); }
  };
  TBytes user_, acl_;
  SECURITY_DESCRIPTOR descriptor_;
};

// A held folder's handle, shared by the folder and the files opened in it, so
// that a file can still act on its name after the folder object is gone.
struct TFolderHandle {
  TFileHandle Handle;
  // The folder was named as Win32 names take it (not "\\?\..."): a name such
  // as "nul" or "con.txt" is then a device, never an entry in it.
  bool Win32Names = true;
};
using TFolderRef = std::shared_ptr<const TFolderHandle>;

// Entry names reach ntdll as they are; within a held folder a name is one
// entry, never a path.
bool IsEntryName(const TText& name) {
  return name.size() < 32768 && name.find_first_of(u"\\/") == TText::npos;
}

bool IsDeviceName(const TFolderHandle& folder, const TText& name) {
  return folder.Win32Names && !name.empty() && Nt().DosDeviceNameOf &&
         Nt().DosDeviceNameOf(Wide(name)) != 0;
}

// Opens `name` in the folder with NtCreateFile; `security` only for a new file.
NTSTATUS OpenEntry(HANDLE folder, const TText& name, ACCESS_MASK access, ULONG share,
                   ULONG disposition, ULONG options, PSECURITY_DESCRIPTOR security,
                   TFileHandle& opened) {
  if (!Nt().OpenFile) return StatusProcedureNotFound;
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(Wide(name));
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  // Case-insensitive as CreateFileW: the names the user sees are matched so.
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, security);
  IO_STATUS_BLOCK io;
  HANDLE handle = nullptr;
  // WOW64 redirects a name in a folder of the system's as it would a full path.
  const TNativeNames native;
  const NTSTATUS status =
      Nt().OpenFile(&handle, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr,
                    FILE_ATTRIBUTE_NORMAL, share, disposition,
                    options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (NT_SUCCESS(status)) opened.Reset(handle);
  return status;
}

constexpr ULONG ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The entry itself, a link not followed, only to look at it.
NTSTATUS ExamineEntry(HANDLE folder, const TText& name, TFileHandle& opened) {
  return OpenEntry(folder, name, 0, ShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, nullptr, opened);
}

bool SameFile(HANDLE first, HANDLE second, const TText& path) {
  return StampOfHandle(first, path).IsSameFile(StampOfHandle(second, path));
}

// ReadFile and WriteFile count in 32 bits; larger requests go in pieces.
constexpr std::size_t MaxTransfer = std::size_t(1) << 30;

class TWinFile : public TFile {
 public:
  // `folder` is null for a file opened by its path; `folderText` is the
  // folder as written, `name` the entry in it.
  TWinFile(TFileHandle handle, const TText& path, TFolderRef folder, const TText& folderText,
           const TText& name)
      : handle_(std::move(handle)),
        path_(path),
        folder_(std::move(folder)),
        folderText_(folderText),
        name_(name) {}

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
    return std::unique_ptr<TFile>(
        new TWinFile(std::move(handle), path_, folder_, folderText_, name_));
  }

  // Through the handle, so the file renamed is this one whatever its name
  // leads to meanwhile; in a held folder the new name is found in that folder
  // and not by its path.
  void MoveTo(const TText& to) override {
    CheckOpen("move");
    const TText target = folderText_ + to;
    if (folder_) {
      if (!IsEntryName(to)) ThrowFileError(ERROR_INVALID_NAME, "move", path_, target);
      if (IsDeviceName(*folder_, to)) ThrowNotAFile("move", target);
      const NTSTATUS status = Rename(folder_->Handle.Get(), to);
      if (!NT_SUCCESS(status)) ThrowStatus(status, "move", path_, target);
    } else {
      RenameByPath(SystemPathText(target), target);
    }
    path_ = target;
    name_ = to;
  }

  // Windows renames no file over an open one: this file steps aside through
  // its handle, the replacement takes the name through its own, and this file
  // is deleted. If the name was taken meanwhile, this file goes back and
  // nothing changed.
  void ReplaceWith(TFile& replacement, const TText& asideName) override {
    auto& other = dynamic_cast<TWinFile&>(replacement);
    CheckOpen("replace");
    other.CheckOpen("move");
    // Each file moves within its own folder: a replacement from another one
    // would leave this name empty.
    if (!SharesFolderWith(other)) ThrowFileError(ERROR_NOT_SAME_DEVICE, "move", other.path_, path_);
    const TText name = name_;
    MoveTo(asideName);
    try {
      other.MoveTo(name);
    } catch (const TFileError&) {
      MoveTo(name);
      throw;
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

  // Owner and access list are set apart, so that an owner this process may
  // not give (that takes a privilege) does not cost the access list.
  unsigned CopyProtectionFrom(TFile& source) override {
    auto& original = dynamic_cast<TWinFile&>(source);
    CheckOpen("set the permissions of");
    original.CheckOpen("examine");
    unsigned lost = ProtectionKept;

    PSID owner = nullptr, group = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD read = GetSecurityInfo(
        original.handle_.Get(), SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
        &group, &dacl, nullptr, &descriptor);
    const TLocalMemory<PSECURITY_DESCRIPTOR> held(read == ERROR_SUCCESS ? descriptor : nullptr);
    if (read == ERROR_NOT_SUPPORTED || read == ERROR_INVALID_FUNCTION) {
      // A volume without security (FAT): the new file has none to lose either.
    } else if (read != ERROR_SUCCESS) {
      lost |= ProtectionOwner | ProtectionAccessList;
    } else {
      SECURITY_DESCRIPTOR_CONTROL control = 0;
      DWORD revision = 0;
      GetSecurityDescriptorControl(descriptor, &control, &revision);
      if (SetSecurityInfo(handle_.Get(), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, owner, group,
                          nullptr, nullptr) != ERROR_SUCCESS) {
        lost |= ProtectionOwner;
        // The group alone may still be ours to give.
        (void)SetSecurityInfo(handle_.Get(), SE_FILE_OBJECT, GROUP_SECURITY_INFORMATION, nullptr,
                              group, nullptr, nullptr);
      }
      // An unprotected list takes the folder's inheritable entries in place of
      // those it inherited, as Windows does for every file in that folder. A
      // list that inherited nothing is kept as it is: opened to inheritance it
      // could gain the folder's wider entries (and Wine's lists, made from
      // Unix permission bits, never carry inherited entries).
      const SECURITY_INFORMATION inheritance =
          (control & SE_DACL_PROTECTED) || !HasInheritedEntries(dacl)
              ? PROTECTED_DACL_SECURITY_INFORMATION
              : UNPROTECTED_DACL_SECURITY_INFORMATION;
      // A list that grants the same as the new file's own is left alone: Wine
      // would turn the copy into wider Unix permission bits.
      if (!GrantsTheSame(dacl)) {
        if (SetSecurityInfo(handle_.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inheritance,
                            nullptr, nullptr, dacl, nullptr) != ERROR_SUCCESS) {
          lost |= ProtectionAccessList;
        }
        lost |= KeepNoWiderThan(dacl);
      }
    }

    constexpr DWORD copied =
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD from = AttributesOf(original.handle_.Get());
    const DWORD own = AttributesOf(handle_.Get());
    if (from == INVALID_FILE_ATTRIBUTES || own == INVALID_FILE_ATTRIBUTES) {
      return lost | ProtectionAttributes;
    }
    const DWORD wanted = (own & ~copied) | (from & copied);
    if (wanted != own) {
      // Zero times leave the file's times as they are.
      FILE_BASIC_INFO basic;
      std::memset(&basic, 0, sizeof basic);
      basic.FileAttributes = wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL;
      if (!SetFileInformationByHandle(handle_.Get(), FileBasicInfo, &basic, sizeof basic)) {
        lost |= ProtectionAttributes;
      }
    }
    return lost;
  }

 private:
  void CheckOpen(const char* operation) const {
    if (!handle_) ThrowFileError(ERROR_INVALID_HANDLE, operation, path_);
  }

  // The list as the system keeps it may grant more than the original's: the
  // folder's inheritable entries (a result in another folder), or Wine, whose
  // Unix permission bits widen the list they stand for. The file then goes
  // back to its owner alone; a list that then differs from the original's is
  // reported as not given.
  // This file's list grants everyone just what `original` grants.
  bool GrantsTheSame(PACL original) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL list = nullptr;
    if (GetSecurityInfo(handle_.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &list, nullptr, &descriptor) != ERROR_SUCCESS) {
      return false;
    }
    TLocalMemory<PSECURITY_DESCRIPTOR> held(descriptor);
    return !GrantsMoreThan(list, original) && !GrantsMoreThan(original, list);
  }

  unsigned KeepNoWiderThan(PACL original) {
    const auto granted = [this](PSECURITY_DESCRIPTOR& descriptor, PACL& list) {
      return GetSecurityInfo(handle_.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                             nullptr, &list, nullptr, &descriptor) == ERROR_SUCCESS;
    };
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL list = nullptr;
    if (!granted(descriptor, list)) return ProtectionAccessList;
    TLocalMemory<PSECURITY_DESCRIPTOR> held(descriptor);
    if (!GrantsMoreThan(list, original)) return ProtectionKept;
    TOwnerOnlySecurity ownerOnly(path_);
    if (SetSecurityInfo(handle_.Get(), SE_FILE_OBJECT,
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, ownerOnly.List(), nullptr) != ERROR_SUCCESS) {
      ThrowLastError("set the permissions of", path_);
    }
    PSECURITY_DESCRIPTOR again = nullptr;
    PACL now = nullptr;
    if (!granted(again, now)) return ProtectionAccessList;
    TLocalMemory<PSECURITY_DESCRIPTOR> heldAgain(again);
    return GrantsMoreThan(now, original) || GrantsMoreThan(original, now) ? ProtectionAccessList
                                                                          : ProtectionKept;
  }

  // Files opened by their paths are taken at their word.
  bool SharesFolderWith(const TWinFile& other) const {
    if (!folder_ || !other.folder_ || folder_ == other.folder_) return true;
    return SameFile(folder_->Handle.Get(), other.folder_->Handle.Get(), path_);
  }

  // NtSetInformationFile and not SetFileInformationByHandle: the Win32 call
  // turns every name into a full path of the current folder, and the folder
  // handle would no longer count.
  NTSTATUS Rename(HANDLE folder, const TText& to) {
    if (!Nt().SetInformation) return StatusProcedureNotFound;
    const std::size_t nameBytes = to.size() * sizeof(wchar_t);
    std::vector<uint64_t> buffer((sizeof(FILE_RENAME_INFORMATION) + nameBytes + 7) / 8 + 1, 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = folder;
    rename->FileNameLength = static_cast<ULONG>(nameBytes);
    std::copy(to.begin(), to.end(), reinterpret_cast<char16_t*>(rename->FileName));
    IO_STATUS_BLOCK io;
    const TNativeNames native;
    return Nt().SetInformation(handle_.Get(), &io, rename,
                               static_cast<ULONG>(buffer.size() * sizeof(uint64_t)),
                               FileRenameInformation);
  }

  void RenameByPath(const TText& systemTarget, const TText& target) {
    const std::size_t nameBytes = systemTarget.size() * sizeof(wchar_t);
    std::vector<uint64_t> buffer((sizeof(FILE_RENAME_INFO) + nameBytes + 7) / 8 + 1, 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(systemTarget.begin(), systemTarget.end(),
              reinterpret_cast<char16_t*>(rename->FileName));
    BOOL moved = FALSE;
    {
      const TNativeNames native;
      moved = SetFileInformationByHandle(handle_.Get(), FileRenameInfo, rename,
                                         static_cast<DWORD>(buffer.size() * sizeof(uint64_t)));
    }
    if (!moved) ThrowLastError("move", path_, target);
  }

  TFileHandle handle_;
  TText path_;
  TFolderRef folder_;
  TText folderText_;
  TText name_;
};

class TWinFolder : public TFolder {
 public:
  // `path` is the folder as written (empty for the current one), `fullPath`
  // the system path it was opened by.
  TWinFolder(TFolderRef folder, const TText& path, const TText& fullPath)
      : folder_(std::move(folder)), path_(path), fullPath_(fullPath) {}

  std::unique_ptr<TFile> Open(const TText& name, TOpenMode mode) override {
    const TText path = path_ + name;
    if (!IsEntryName(name)) ThrowFileError(ERROR_INVALID_NAME, "open", path);
    if (IsDeviceName(*folder_, name)) ThrowNotAFile("open", path);
    const bool reading = mode == TOpenMode::Read || mode == TOpenMode::Hold;
    const bool create = mode == TOpenMode::CreateNew;
    std::unique_ptr<TOwnerOnlySecurity> security;
    if (create) security.reset(new TOwnerOnlySecurity(path));
    const ACCESS_MASK access = AccessOf(mode);
    const ULONG options = FILE_NON_DIRECTORY_FILE | (reading ? 0 : FILE_OPEN_REPARSE_POINT);

    TFileHandle handle;
    NTSTATUS status =
        OpenEntry(Folder(), name, access, FILE_SHARE_READ, create ? FILE_CREATE : FILE_OPEN,
                  options, security ? security->Get() : nullptr, handle);
    if (NT_SUCCESS(status) && !reading) {
      switch (ReparseOf(handle.Get())) {
        case TReparse::None: break;
        case TReparse::Link: ThrowFileProblem(TFileErrorKind::Changed, 0, "open", path);
        case TReparse::Other:
          // Opened again as the system resolves it. The new handle keeps
          // others from renaming the entry, so an entry that is still this
          // file proves that no link was slipped in between.
          handle.Reset();
          status = OpenEntry(Folder(), name, access, FILE_SHARE_READ, FILE_OPEN,
                             FILE_NON_DIRECTORY_FILE, nullptr, handle);
          if (NT_SUCCESS(status)) {
            TFileHandle entry;
            if (!NT_SUCCESS(ExamineEntry(Folder(), name, entry)) ||
                ReparseOf(entry.Get()) == TReparse::Link ||
                !SameFile(entry.Get(), handle.Get(), path)) {
              ThrowFileProblem(TFileErrorKind::Changed, 0, "open", path);
            }
          }
          break;
      }
    }
    if (!NT_SUCCESS(status)) {
      if (status == StatusFileIsADirectory) ThrowNotAFile("open", path);
      ThrowStatus(status, "open", path);
    }
    // A pipe or a device opens like a file; only files on a disk are ours.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK) ThrowNotAFile("open", path);
    return std::unique_ptr<TFile>(new TWinFile(std::move(handle), path, folder_, path_, name));
  }

  TPathKind KindOf(const TText& name) override {
    if (!IsEntryName(name)) return TPathKind::Missing;
    if (IsDeviceName(*folder_, name)) return TPathKind::Special;
    TFileHandle target;
    if (NT_SUCCESS(OpenEntry(Folder(), name, 0, ShareAll, FILE_OPEN, 0, nullptr, target))) {
      const DWORD attributes = AttributesOf(target.Get());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return TPathKind::Folder;
      }
      return GetFileType(target.Get()) == FILE_TYPE_DISK ? TPathKind::File : TPathKind::Special;
    }
    // The name leads nowhere: the entry itself tells a broken link from no name.
    TFileHandle entry;
    const NTSTATUS status = ExamineEntry(Folder(), name, entry);
    if (!NT_SUCCESS(status)) {
      const DWORD code = ErrorOfStatus(status);
      return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
                     code == ERROR_INVALID_NAME
                 ? TPathKind::Missing
                 : TPathKind::File;  // held by a program that lets nobody look
    }
    if (ReparseOf(entry.Get()) == TReparse::Link) return TPathKind::BrokenLink;
    const DWORD attributes = AttributesOf(entry.Get());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
               ? TPathKind::Folder
               : TPathKind::File;
  }

  bool IsLink(const TText& name) override {
    TFileHandle entry;
    return IsEntryName(name) && NT_SUCCESS(ExamineEntry(Folder(), name, entry)) &&
           ReparseOf(entry.Get()) == TReparse::Link;
  }

  TFileStamp StampOf(const TText& name) override {
    const TText path = path_ + name;
    if (!IsEntryName(name)) ThrowFileError(ERROR_INVALID_NAME, "examine", path);
    TFileHandle entry;
    const NTSTATUS status = ExamineEntry(Folder(), name, entry);
    if (!NT_SUCCESS(status)) ThrowStatus(status, "examine", path);
    return StampOfHandle(entry.Get(), path);
  }

  // A run that writes a file holds it with delete access and shares reading
  // only, so asking for delete access fails with a sharing violation.
  bool IsLocked(const TText& name) override {
    if (!IsEntryName(name) || IsDeviceName(*folder_, name)) return false;
    TFileHandle entry;
    return OpenEntry(Folder(), name, DELETE, ShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, nullptr,
                     entry) == StatusSharingViolation;
  }

  // Delete access, asked for and given up at once: granted by the file's
  // access list or by the folder's right to delete its entries, and refused
  // while another program holds the file without sharing deletion.
  TRemoval RemovalOf(const TText& name) override {
    if (!IsEntryName(name) || IsDeviceName(*folder_, name)) return TRemoval::Allowed;
    TFileHandle entry;
    const NTSTATUS status = OpenEntry(Folder(), name, DELETE, ShareAll, FILE_OPEN,
                                      FILE_OPEN_REPARSE_POINT, nullptr, entry);
    if (status == StatusSharingViolation) return TRemoval::InUse;
    if (status == StatusAccessDenied) return TRemoval::Denied;
    return TRemoval::Allowed;  // anything else is for the step that opens it to say
  }

  // Through the held handle; the listing starts over on every call.
  std::vector<TText> Names() override {
    std::vector<TText> names;
    std::vector<uint64_t> buffer(64 * 1024 / 8);
    for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;;
         kind = FileIdBothDirectoryInfo) {
      if (!GetFileInformationByHandleEx(Folder(), kind, buffer.data(),
                                        static_cast<DWORD>(buffer.size() * 8))) {
        if (GetLastError() == ERROR_NO_MORE_FILES) break;
        ThrowLastError("list", path_.empty() ? TText(u".") : path_);
      }
      const unsigned char* at = reinterpret_cast<const unsigned char*>(buffer.data());
      for (;;) {
        const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
        const TText name(reinterpret_cast<const char16_t*>(entry->FileName),
                         entry->FileNameLength / sizeof(wchar_t));
        if (name != u"." && name != u"..") names.push_back(name);
        if (entry->NextEntryOffset == 0) break;
        at += entry->NextEntryOffset;
      }
    }
    return names;
  }

  bool NameFits(const TText& name) override {
    DWORD longest = 0;
    if (!GetVolumeInformationByHandleW(Folder(), nullptr, 0, nullptr, &longest, nullptr, nullptr,
                                       0) ||
        longest == 0) {
      longest = 255;
    }
    return name.size() <= longest;
  }

  // Moves are written through; there is nothing left to flush.
  void Flush() override {}

  std::unique_ptr<TFolder> OpenFolder(const TText& name) override {
    const TText path = path_ + name;
    if (!IsEntryName(name)) ThrowFileError(ERROR_INVALID_NAME, "open the folder", path);
    TFileHandle handle;
    // The entry itself, as TFileSystem::OpenFolder shares a folder it holds.
    const NTSTATUS status = OpenEntry(
        Folder(), name, FILE_LIST_DIRECTORY | FILE_TRAVERSE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        FILE_OPEN, FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, nullptr, handle);
    if (!NT_SUCCESS(status)) ThrowStatus(status, "open the folder", path);
    if (ReparseOf(handle.Get()) == TReparse::Link)
      ThrowFileProblem(TFileErrorKind::Changed, 0, "open the folder", path);
    auto held = std::make_shared<TFolderHandle>();
    held->Handle = std::move(handle);
    held->Win32Names = folder_->Win32Names;
    const bool separated = !fullPath_.empty() && fullPath_.back() == u'\\';
    return std::unique_ptr<TFolder>(
        new TWinFolder(std::move(held), path + u"\\",
                       SystemPathText(fullPath_ + (separated ? u"" : u"\\") + name)));
  }

  void CheckStillNamed() override {
    const TText shown = path_.empty() ? TText(u".") : path_;
    const TFileHandle named(OpenSystemFolder(fullPath_, FILE_READ_ATTRIBUTES, ShareAll));
    bool same = false;
    try {
      same = named && SameFile(named.Get(), Folder(), shown);
    } catch (const TFileError&) {
      same = false;
    }
    if (!same) {
      throw TFileError(
          TFileErrorKind::Changed, 0, path_,
          "the folder '" + Utf8FromText(shown) + "' was moved or replaced by another program");
    }
  }

 private:
  HANDLE Folder() const { return folder_->Handle.Get(); }

  TFolderRef folder_;
  TText path_;
  TText fullPath_;
};

bool IsLiteralPath(const TText& path) {
  return path.rfind(u"\\\\?\\", 0) == 0 || path.rfind(u"\\??\\", 0) == 0;
}

class TWinFileSystem : public TFileSystem {
 public:
  std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) override {
    std::unique_ptr<TOwnerOnlySecurity> security;
    SECURITY_ATTRIBUTES attributes;
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = FALSE;
    if (mode == TOpenMode::CreateNew) {
      security.reset(new TOwnerOnlySecurity(path));
      attributes.lpSecurityDescriptor = security->Get();
    }
    TFileHandle handle(CreateFileW(WidePath(path), AccessOf(mode), FILE_SHARE_READ, &attributes,
                                   mode == TOpenMode::CreateNew ? CREATE_NEW : OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
      const DWORD code = GetLastError();
      // A folder refuses to open as a file with "access denied".
      const DWORD found = GetFileAttributesW(WidePath(path));
      if (code == ERROR_ACCESS_DENIED && found != INVALID_FILE_ATTRIBUTES &&
          (found & FILE_ATTRIBUTE_DIRECTORY)) {
        ThrowNotAFile("open", path);
      }
      ThrowFileError(code, "open", path);
    }
    // A pipe or a device opens like a file; only files on a disk are ours.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK) ThrowNotAFile("open", path);
    const TPathParts parts = SplitPath(path);
    return std::unique_ptr<TFile>(
        new TWinFile(std::move(handle), path, nullptr, parts.Folder, parts.Name));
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

  // Held without sharing deletion: nobody renames or removes the folder while
  // a command works in it. The path is made absolute first, so "C:" and
  // relative forms name the folder they name now, and long ones get their
  // extended form.
  std::unique_ptr<TFolder> OpenFolder(const TText& folder) override {
    const TText shown = folder.empty() ? TText(u".") : folder;
    const TText full = FullPath(shown);
    const TText system = SystemPathText(full);
    TFileHandle handle(OpenSystemFolder(
        system, FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE));
    if (!handle) ThrowLastError("open the folder", shown);
    const DWORD attributes = AttributesOf(handle.Get());
    if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError("open the folder", shown);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      ThrowFileError(ERROR_DIRECTORY, "open the folder", shown);
    }
    auto held = std::make_shared<TFolderHandle>();
    held->Handle = std::move(handle);
    held->Win32Names = !IsLiteralPath(folder);
    return std::unique_ptr<TFolder>(new TWinFolder(std::move(held), folder, system));
  }

 private:
  static TText FullPath(const TText& path) {
    const DWORD length = GetFullPathNameW(Wide(path), 0, nullptr, nullptr);
    if (length == 0) ThrowLastError("open the folder", path);
    TText full(length, u'\0');
    const DWORD written =
        GetFullPathNameW(Wide(path), length, reinterpret_cast<wchar_t*>(&full[0]), nullptr);
    if (written == 0 || written >= length) ThrowLastError("open the folder", path);
    full.resize(written);
    return full;
  }
};

bool IsDriveLetter(char16_t ch) {
  return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

}  // namespace

// The name as Win32 reads a path's last component: its trailing dots and
// spaces are dropped, and "." and ".." (resolved away) leave the folder
// itself. A literal "\\?\" path is taken as written.
TPathParts SplitPath(const TText& path) {
  std::size_t cut = path.find_last_of(u"\\/");
  cut = cut == TText::npos ? 0 : cut + 1;
  if (cut == 0 && path.size() >= 2 && path[1] == u':' && IsDriveLetter(path[0])) cut = 2;
  TPathParts parts{path.substr(0, cut), path.substr(cut)};
  if (IsLiteralPath(path)) return parts;
  TText& name = parts.Name;
  if (name == u"." || name == u"..") {
    name.clear();
  } else {
    const std::size_t kept = name.find_last_not_of(u". ");
    name.resize(kept == TText::npos ? 0 : kept + 1);
  }
  return parts;
}

TFileSystem& SystemFileSystem() {
  static TWinFileSystem fileSystem;
  return fileSystem;
}

uint32_t SystemTickCount() {
  return static_cast<uint32_t>(GetTickCount());
}

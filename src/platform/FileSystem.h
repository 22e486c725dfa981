// Files as the commands see them: a small interface over the platform's calls
// (FileSystem_win.cpp uses the Win32 API, FileSystem_posix.cpp POSIX), so tests
// can make any call fail.
//
// Every failure throws TFileError: a read that fails, a write that cannot be
// completed (a full disk), a flush, move or delete that does not happen. Nothing
// is reported as done that was not done.
//
// Other programs work on the same files while a command runs (editors save,
// sync clients replace files and folders). A command therefore holds the
// folders it works in (TFolder) and the files it read or made open until it is
// done with them (TOpenMode::Hold..., CreateNew), reads them again only through
// those handles (Reopen), and moves or deletes them through the handle, never
// by a name that may by then lead to another file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/Types.h"

enum class TFileErrorKind {
  NotFound,
  AccessDenied,  // rights or a read-only file
  InUse,         // another program holds the file (sharing or lock violation)
  Locked,        // another run of this tool holds the file (POSIX: its lock)
  AlreadyExists,
  DiskFull,
  NotAFile,     // a folder, a pipe or a device: only ordinary files are read or written
  Changed,      // the name no longer leads to the file the command read, or it was written to
  TooManyOpen,  // the process or the system has no more open files to give
  TooLarge,     // the file would grow past what the process or the file system allows
  Other,
};

class TFileError : public std::runtime_error {
 public:
  TFileError(TFileErrorKind kind, int systemCode, const TText& path, const std::string& what)
      : std::runtime_error(what), Kind(kind), SystemCode(systemCode), Path(path) {}
  TFileErrorKind Kind;
  int SystemCode;  // errno or Win32 error code
  TText Path;
};

// Whether a file call failed for want of open files (TooManyOpen) since the
// last ForgetOutOfOpenFiles: a shortage of the whole process, which a batch
// does not meet file after file, but stops at.
bool RanOutOfOpenFiles();
void ForgetOutOfOpenFiles();

// Throws a TFileError whose text reads "cannot <operation> '<path>'[ to
// '<secondPath>']: <reason>"; systemCode is errno or GetLastError().
[[noreturn]] void ThrowFileProblem(TFileErrorKind kind, int systemCode, const char* operation,
                                   const TText& path, const TText& secondPath = TText());

// Which file this is, and the marks that writing to it leaves.
struct TFileStamp {
  uint64_t Volume = 0, Id = 0;  // device and inode; volume serial and file index
  int64_t Size = 0;
  int64_t Modified = 0, Changed = 0;  // in the platform's own units
  uint32_t Links = 1;                 // names the file has (hard links)
  bool ReadOnly = false;              // the read-only attribute; no write bit for the owner

  bool IsSameFile(const TFileStamp& other) const {
    return Volume == other.Volume && Id == other.Id;
  }
  bool operator==(const TFileStamp& other) const {
    return IsSameFile(other) && Size == other.Size && Modified == other.Modified &&
           Changed == other.Changed;
  }
  bool operator!=(const TFileStamp& other) const { return !(*this == other); }
};

// What a name leads to.
enum class TPathKind {
  Missing,
  File,  // an ordinary file
  Folder,
  Special,     // a pipe, a device, a socket
  BrokenLink,  // a link to nothing: the name is taken, but there is no file
};

// A byte stream that can be read from its current position.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Reads up to `size` bytes; fewer only at the end of the file. Throws on error.
  virtual std::size_t Read(void* buffer, std::size_t size) = 0;
  virtual int64_t Size() = 0;
  virtual int64_t Position() = 0;
};

// A byte stream that is appended to at its current position.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  // Writes all `size` bytes or throws.
  virtual void Write(const void* data, std::size_t size) = 0;
};

enum class TOpenMode {
  Read,           // existing file, reading, others may read too
  WriteExisting,  // existing file, writing from offset 0, content and length kept
  // A new file for reading and writing, readable by its owner only and locked
  // against a second run (an exclusive lock; on Windows its share mode);
  // AlreadyExists if the name is taken.
  CreateNew,
  // An existing file held for the whole command, for reading. On Windows other
  // programs may read it meanwhile, but not write, rename or delete it. On
  // POSIX it takes a shared lock, which a run that destroys the file needs
  // to be free; Locked while such a run holds it.
  Hold,
  // An existing file held to be destroyed: reading, writing from offset 0,
  // MoveTo, DeleteAndClose and ReplaceWith. Others may read it only if they
  // share writing. On POSIX it takes an exclusive lock, so no run reads what
  // is overwritten: Locked while any run holds the file.
  HoldToDestroy,
  // As Hold, and removable: MoveTo, DeleteAndClose and ReplaceWith.
  HoldToRemove,
};
// HoldToRemove and HoldToDestroy fail with AccessDenied, before anything is
// written, where this process may not rename or delete the entry (RemovalOf).

// Whether this process may rename and delete an entry where it lies.
enum class TRemoval {
  Allowed,
  FolderDenied,  // no right to change the folder (write and search, or delete child)
  OthersFile,    // POSIX: the folder's sticky bit keeps another user's file theirs
  Protected,     // POSIX: the file or its folder is immutable or append-only
  Denied,        // Windows: the file's access list and its folder's deny deleting it
  InUse,         // Windows: another program holds it and does not share deleting
};

// Parts of a file's protection that CopyProtectionFrom could not give the new
// file; a set of these bits.
enum TProtectionPart : unsigned {
  ProtectionKept = 0,
  ProtectionOwner = 1,       // the owner (Windows: and group, the security descriptor's)
  ProtectionAccessList = 2,  // the access control list
  ProtectionExtended = 4,    // extended attributes
  ProtectionAttributes = 8,  // hidden, system, read-only
  ProtectionGroup = 16,      // POSIX: the group; its permission bits are then cleared
};

// One open file; closed by its destructor (errors on that path are ignored),
// or by Close, which reports them. Only ordinary files open: anything else
// fails with NotAFile before a byte is read.
//
// A file opened through a TFolder acts on its name only inside that folder:
// MoveTo, DeleteAndClose and ReplaceWith take names in it, and each proves in
// the same step that the name leads to this very file (device and inode, or
// the Windows file ID), so a file another program put there is never touched.
class TFile : public TByteSource, public TByteSink {
 public:
  virtual void Seek(int64_t position) = 0;
  // Forces written data to the disk (FlushFileBuffers, fsync).
  virtual void Flush() = 0;
  virtual void Close() = 0;
  virtual TFileStamp Stamp() = 0;
  // A second reader of this very file, with a position of its own, made from
  // the handle and not from the name.
  virtual std::unique_ptr<TFile> Reopen() = 0;
  // The three calls below act on a file opened with CreateNew, HoldToDestroy or
  // HoldToRemove. Each fails with Changed, and does nothing, when the file's
  // name leads to another file, or (for a held file) another program wrote to
  // it since this handle last wrote, flushed or opened it.
  //
  // Renames this file to `to` in its folder, which must be free; the file stays open.
  virtual void MoveTo(const TText& to) = 0;
  // Deletes this file and closes it.
  virtual void DeleteAndClose() = 0;
  // Puts the open file `replacement` (in the same folder) in this file's place
  // under its name, deletes this file and closes it; `replacement` stays open
  // under its new name. Where the system cannot
  // exchange two names in one step, this file passes through `asideName` (a
  // free name in the folder).
  virtual void ReplaceWith(TFile& replacement, const TText& asideName) = 0;
  // Gives this file the protection of `source`: POSIX permission bits, owner
  // and group (where this process may set them), access lists and extended
  // attributes; on Windows its owner and access list and the read-only,
  // hidden and system attributes. Returns the parts that could not be copied.
  // The result is never readable by anyone who could not read `source`: what
  // cannot be given costs permissions (POSIX: a group not given gets no
  // rights, an owner not given none beyond the original owner's, a lost
  // access list leaves the owner alone; Windows: an access list wider than
  // the original's leaves the owner alone).
  [[nodiscard]] virtual unsigned CopyProtectionFrom(TFile& source) = 0;
};

// A folder held open from the command's first step to its last. Every name
// below is one entry of this folder, resolved against the held folder and not
// against its path, so a folder that another program renames or replaces with
// a link meanwhile cannot send a step anywhere else. Only the reading modes
// (Read, Hold) follow a link in the folder; a name that is to be written,
// moved or deleted never does.
class TFolder {
 public:
  virtual ~TFolder() = default;
  virtual std::unique_ptr<TFile> Open(const TText& name, TOpenMode mode) = 0;
  // What the name leads to, following a link as a reader would.
  virtual TPathKind KindOf(const TText& name) = 0;
  // The entry is a symbolic link (on Windows, a symbolic link or a junction:
  // reparse points that lead elsewhere, not those of sync clients' placeholders).
  virtual bool IsLink(const TText& name) = 0;
  // The stamp of the entry itself (a link is not followed); throws when missing.
  virtual TFileStamp StampOf(const TText& name) = 0;
  // The file is locked by another open handle: another run is writing it.
  virtual bool IsLocked(const TText& name) = 0;
  // Whether this process may rename and delete the entry (a link is not
  // followed); asks and changes nothing.
  virtual TRemoval RemovalOf(const TText& name) = 0;
  // The entries' names, in no particular order.
  virtual std::vector<TText> Names() = 0;
  // The folder's file system takes an entry of this name's length (POSIX:
  // its bytes, usually 255; Windows: 255 UTF-16 units).
  virtual bool NameFits(const TText& name) = 0;
  // Puts the folder's names (after moves) on the disk.
  virtual void Flush() = 0;
  // Throws Changed unless the folder's path still leads to this folder.
  virtual void CheckStillNamed() = 0;
  // A folder in this one, held as TFileSystem::OpenFolder holds one. A link
  // or junction is never followed: it throws, as does an entry that is no
  // folder, so what is opened is the entry this folder holds.
  virtual std::unique_ptr<TFolder> OpenFolder(const TText& name);
};

// A path cut into its folder (as written, with its last separator, empty for
// a bare name) and the name in it. POSIX separates at "/" only; Windows at
// "\", "/" and a drive's ":".
struct TPathParts {
  TText Folder;
  TText Name;
};
TPathParts SplitPath(const TText& path);

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;
  virtual std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) = 0;
  // True for an existing ordinary file, also when it is locked.
  virtual bool FileExists(const TText& path) = 0;
  virtual TPathKind KindOf(const TText& path) = 0;
  // The stamp of the file the name leads to now.
  virtual TFileStamp StampOf(const TText& path) = 0;
  // Opens a folder (SplitPath's Folder: empty for the current one) to hold it.
  virtual std::unique_ptr<TFolder> OpenFolder(const TText& folder) = 0;
};

// The real file system of this platform.
TFileSystem& SystemFileSystem();

// Milliseconds since the system started, wrapping at 2^32 (GetTickCount).
uint32_t SystemTickCount();

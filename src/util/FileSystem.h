// Files as the commands see them: a small interface over the platform's calls
// (FileSystem_win.cpp uses the Win32 API, FileSystem_posix.cpp POSIX), so tests
// can make any call fail.
//
// Every failure throws TFileError: a read that fails, a write that cannot be
// completed (a full disk), a flush, move or delete that does not happen. Nothing
// is reported as done that was not done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "util/Types.h"

enum class TFileErrorKind {
  NotFound,
  AccessDenied,  // rights, read-only file, or a file in use by another program
  AlreadyExists,
  DiskFull,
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
  CreateNew,      // a new file for writing; fails with AlreadyExists if the name is taken
};

// One open file; closed by its destructor (errors on that path are ignored),
// or by Close, which reports them.
class TFile : public TByteSource, public TByteSink {
 public:
  virtual void Seek(int64_t position) = 0;
  // Forces written data to the disk (FlushFileBuffers, fsync).
  virtual void Flush() = 0;
  virtual void Close() = 0;
};

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;
  virtual std::unique_ptr<TFile> Open(const TText& path, TOpenMode mode) = 0;
  // True for an existing file (not a directory), also when it is locked.
  virtual bool FileExists(const TText& path) = 0;
  // Moves a file; with replace, an existing target is replaced in one step.
  // The move is on the disk when the call returns.
  virtual void Move(const TText& from, const TText& to, bool replace) = 0;
  virtual void Delete(const TText& path) = 0;
};

// The real file system of this platform.
TFileSystem& SystemFileSystem();

// Milliseconds since the system started, wrapping at 2^32 (GetTickCount).
uint32_t SystemTickCount();

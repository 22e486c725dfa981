/*
 * Builds the message and exception for a failed file call, and keeps one process-wide flag for
 * running out of open files. ThrowFileProblem sets the flag before it throws, and it stays set,
 * even if the exception is caught, until ForgetOutOfOpenFiles clears it. The default OpenFolder
 * fails by the same route.
 */
#include "platform/FileSystem.h"

#include <atomic>
#include <string>

#include "base/Utf8.h"

namespace {

std::string Reason(TFileErrorKind kind, int code) {
  switch (kind) {
    case TFileErrorKind::NotFound: return "not found";
    case TFileErrorKind::AccessDenied: return "access denied";
    case TFileErrorKind::InUse: return "the file is in use";
    case TFileErrorKind::Locked: return "another run is working on it";
    case TFileErrorKind::AlreadyExists: return "the name is already taken";
    case TFileErrorKind::DiskFull: return "the disk is full";
    case TFileErrorKind::NotAFile: return "not an ordinary file";
    case TFileErrorKind::Changed: return "another program changed or replaced it";
    case TFileErrorKind::TooManyOpen: return "too many open files";
    case TFileErrorKind::TooLarge: return "the file would be larger than allowed";
    case TFileErrorKind::Other: break;
  }
  // Only Other shows its code in the text; for the kinds above it travels in the exception alone.
  return "system error " + std::to_string(code);
}

std::atomic<bool> g_outOfOpenFiles{false};

}  // namespace

bool RanOutOfOpenFiles() {
  return g_outOfOpenFiles.load();
}

void ForgetOutOfOpenFiles() {
  g_outOfOpenFiles.store(false);
}

void ThrowFileProblem(TFileErrorKind kind, int systemCode, const char* operation, const TText& path,
                      const TText& secondPath) {
  if (kind == TFileErrorKind::TooManyOpen) g_outOfOpenFiles.store(true);
  std::string what = std::string("cannot ") + operation + " '" + Utf8FromText(path) + "'";
  if (!secondPath.empty()) what += " to '" + Utf8FromText(secondPath) + "'";
  what += ": " + Reason(kind, systemCode);
  // A move fails for a name that is taken at its target, and that is the name
  // the message must give.
  const bool targetTaken = kind == TFileErrorKind::AlreadyExists && !secondPath.empty();
  // Moving "a" to a taken "b" gives Path "b"; any other failure of that move gives "a".
  throw TFileError(kind, systemCode, targetTaken ? secondPath : path, what);
}

// The stand-ins of the tests hold no folders in folders.
std::unique_ptr<TFolder> TFolder::OpenFolder(const TText& name) {
  // No system call failed here, so the code is 0 and the message ends in "system error 0".
  ThrowFileProblem(TFileErrorKind::Other, 0, "open the folder", name);
}

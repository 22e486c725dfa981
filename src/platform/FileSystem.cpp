#include "platform/FileSystem.h"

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
    case TFileErrorKind::Other: break;
  }
  return "system error " + std::to_string(code);
}

}  // namespace

void ThrowFileProblem(TFileErrorKind kind, int systemCode, const char* operation, const TText& path,
                      const TText& secondPath) {
  std::string what = std::string("cannot ") + operation + " '" + Utf8FromText(path) + "'";
  if (!secondPath.empty()) what += " to '" + Utf8FromText(secondPath) + "'";
  what += ": " + Reason(kind, systemCode);
  throw TFileError(kind, systemCode, path, what);
}

/*
 * Makes, reads and removes the files that the tests work on. Calls that change the disk go through
 * Failed when Windows refuses, which turns the last error into an exception; reading and listing
 * give an empty result instead. RemoveTree relies on FolderEntries for its walk, and IniValues on
 * TextLines, which in turn takes its bytes from ReadFileBytes.
 */
#include "TestFiles.h"

#include <windows.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "Utf8.h"
#include "platform/WinOwners_win.h"

namespace {

// Call it directly after the call that failed: another Windows call in between may replace the
// error code.
[[noreturn]] void Failed(const char* what, const std::wstring& path) {
  throw std::runtime_error(std::string(what) + " " + Utf8(path) + ": error " +
                           std::to_string(GetLastError()));
}

}  // namespace

// True for a folder as well as a file.
bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadFileBytes(const std::wstring& path) {
  // Sharing everything lets a test read a file that another process still has open for writing, as
  // long as that process shares reading.
  const TFileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes;
  if (!file) return bytes;
  char buffer[65536];
  DWORD read = 0;
  // Success with zero bytes marks the end. An error midway also ends the loop, and what was read
  // until then is returned.
  while (ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  const TFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) Failed("cannot create", path);
  DWORD written = 0;
  // Empty content needs no write, since CREATE_ALWAYS has already left a file of length zero.
  if (!bytes.empty() &&
      (!WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) ||
       written != bytes.size()))
    Failed("cannot write", path);
}

void MakeFolders(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  const size_t slash = path.find_last_of(L"\\/");
  // For C:\a\b the parent C:\a is made first; there the slash is at index 2, so the recursion
  // stops before the bare drive.
  if (slash != std::wstring::npos && slash > 2) MakeFolders(path.substr(0, slash));
  if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    Failed("cannot create the folder", path);
}

void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    // FolderEntries returns a finished list, so nothing is deleted while a search of the folder is
    // still running. The folder itself can go only once it is empty.
    for (const std::wstring& name : FolderEntries(path)) RemoveTree(path + L"\\" + name);
    if (!RemoveDirectoryW(path.c_str())) Failed("cannot remove the folder", path);
  } else {
    // A read-only file would refuse to be deleted.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path.c_str())) Failed("cannot delete", path);
  }
}

void CopyOneFile(const std::wstring& from, const std::wstring& to) {
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) Failed("cannot copy to", to);
}

void RenameFile(const std::wstring& from, const std::wstring& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
    Failed("cannot rename", from);
}

std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const TFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!search) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search.Get(), &found));
  // The order in which a search finds names depends on the file system; sorting lets tests compare
  // whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Seeded once per process, so the content differs between calls and between runs; a test must keep
// the bytes it wants to compare with.
std::string RandomBytes(size_t count) {
  static std::mt19937_64 generator{std::random_device{}()};
  std::string bytes(count, '\0');
  for (char& value : bytes) value = char(generator() & 0xFF);
  return bytes;
}

std::vector<std::string> TextLines(const std::wstring& path) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : ReadFileBytes(path)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // A last line without a line end still counts, but a final line end adds no empty line: "a\r\nb"
  // gives two lines, "a\r\n" one.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string IniValues(const std::wstring& path, const std::string& key) {
  const std::string prefix = key + "=";
  std::string values;
  for (const std::string& line : TextLines(path)) {
    // The match is exact, in case and in spaces. A key stored twice shows up as both values,
    // "2\n3" for example, rather than as the first alone.
    if (line.compare(0, prefix.size(), prefix) == 0)
      values += (values.empty() ? "" : "\n") + line.substr(prefix.size());
  }
  return values;
}

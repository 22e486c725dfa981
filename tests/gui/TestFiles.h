// Files as the tests make and inspect them, by Windows paths in UTF-16. A
// failure to make a file throws: the test cannot go on without it.
#pragma once

#include <string>
#include <vector>

bool FileExists(const std::wstring& path);
std::string ReadFileBytes(const std::wstring& path);  // empty when unreadable
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
void MakeFolders(const std::wstring& path);
// Removes a file or a folder with everything in it; a path that does not
// exist is fine.
void RemoveTree(const std::wstring& path);
void CopyOneFile(const std::wstring& from, const std::wstring& to);
void RenameFile(const std::wstring& from, const std::wstring& to);
// The names in a folder, sorted.
std::vector<std::wstring> FolderEntries(const std::wstring& folder);

std::string RandomBytes(size_t count);

// The lines of a text file, without their line ends ("\r" dropped).
std::vector<std::string> TextLines(const std::wstring& path);

// The values of the lines "key=value" of a settings file, joined by "\n" as
// they stand (no section is looked at): what the file says, read without the
// system's INI calls.
std::string IniValues(const std::wstring& path, const std::string& key);

// Another program that has a file open: opens PATH with the share mode asked
// for, says so by creating READY, and keeps the file open until RELEASE exists
// (or a minute has passed, so a failed test leaves nothing running).
//
// usage: file_holder PATH none|read|readwrite READY RELEASE
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  DWORD share = 0;
  if (std::wcscmp(argv[2], L"read") == 0) share = FILE_SHARE_READ;
  if (std::wcscmp(argv[2], L"readwrite") == 0) share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  for (int waited = 0; waited < 600; ++waited) {
    if (GetFileAttributesW(argv[4]) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(100);
  }
  CloseHandle(file);
  return 0;
}

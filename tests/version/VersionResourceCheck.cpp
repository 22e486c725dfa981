// Reads the version resource of each program back as Explorer's Properties
// does (GetFileVersionInfoW, VerQueryValueW) and checks it against the
// project's version:
//   version_check PROGRAM...   (Windows paths, or Unix paths taken on drive Z:)
// Prints each difference; exits 0 when there are none, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What each program says it is, by the name it is handed out under.
const struct {
  // Matched with its case, since the two names differ only in the first letter.
  const wchar_t* FileName;
  const wchar_t* Description;
} kPrograms[] = {
    {L"Sealwright.exe", L"Sealwright file encryption"},
    {L"sealwright.exe", L"Sealwright command-line tool"},
};

// The strings every program carries alike.
const struct {
  // The key looked up in the string table. Its value must match exactly.
  const wchar_t* Name;
  const wchar_t* Value;
} kCommonStrings[] = {
    {L"ProductName", L"Sealwright"},
    {L"CompanyName", L"The Sealwright developers"},
    {L"LegalCopyright", L"Copyright (C) The Sealwright developers"},
};

// The numbers go against the binary version fields, Text against the ProductVersion string.
struct TVersion {
  unsigned Major = 0, Minor = 0, Patch = 0;
  std::wstring Text;
};

// Splits the version the build defines as SW_PROJECT_VERSION: "1.2.3" gives 1, 2, 3, and a part
// the text lacks stays 0. Text keeps the whole string, widened char by char, which holds for
// ASCII.
TVersion ProjectVersion() {
  TVersion version;
  std::sscanf(SW_PROJECT_VERSION, "%u.%u.%u", &version.Major, &version.Minor, &version.Patch);
  const std::string text = SW_PROJECT_VERSION;
  version.Text.assign(text.begin(), text.end());
  return version;
}

// A path that starts with a slash is taken as a Unix one: "/out/a.exe" becomes "Z:\out\a.exe".
// Others, the empty one included, come back unchanged.
std::wstring WindowsPath(std::wstring path) {
  if (path.empty() || path[0] != L'/') return path;
  for (auto& ch : path)
    if (ch == L'/') ch = L'\\';
  return L"Z:" + path;
}

// With no separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
// name.
std::wstring FileNameOf(const std::wstring& path) {
  return path.substr(path.find_last_of(L"\\/") + 1);
}

// Collects the result for one program. A failed expectation is printed and remembered but stops
// nothing, so one run shows each difference.
class TChecker {
 public:
  explicit TChecker(std::wstring program) : program_(std::move(program)) {}

  void Expect(bool ok, const std::wstring& what) {
    if (ok) return;
    std::fwprintf(stderr, L"%ls: %ls\n", program_.c_str(), what.c_str());
    failed_ = true;
  }
  void ExpectText(const std::wstring& name, const std::wstring& got, const std::wstring& want) {
    Expect(got == want, name + L" is \"" + got + L"\", not \"" + want + L"\"");
  }
  bool Failed() const { return failed_; }

 private:
  std::wstring program_;
  bool failed_ = false;
};

// The block 040904B0 is language 0409 and code page 04B0, which is 1200: the same pair
// CheckProgram wants in Translation. A string that is not there comes back empty, so ExpectText
// reports it as a difference.
std::wstring StringValue(const std::vector<char>& info, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\040904B0\\" + name;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return L"";
  return std::wstring(static_cast<const wchar_t*>(value));
}

bool CheckProgram(const std::wstring& path, const TVersion& version) {
  TChecker check(path);
  const std::wstring fileName = FileNameOf(path);
  const wchar_t* description = nullptr;
  // No match leaves the description null, which fails the check below and skips the
  // FileDescription comparison.
  for (const auto& program : kPrograms)
    if (fileName == program.FileName) description = program.Description;
  check.Expect(description != nullptr, L"not a program of the release");

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<char> info(size);
  // The size is tested first, so an empty buffer is never handed on. Without the resource nothing
  // further can be compared, hence the early return.
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, info.data())) {
    check.Expect(false,
                 L"has no version resource (error " + std::to_wstring(GetLastError()) + L")");
    return false;
  }

  // Set by each query to point into info, so they hold only while info lives.
  void* value = nullptr;
  UINT length = 0;
  const bool hasFixed =
      VerQueryValueW(info.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO);
  check.Expect(hasFixed, L"has no fixed file information");
  if (hasFixed) {
    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
    // MAKELONG takes the low word first: 1.2.3 gives high 0x00010002 and low 0x00030000, the
    // fourth part being 0.
    const DWORD high = MAKELONG(version.Minor, version.Major), low = MAKELONG(0, version.Patch);
    check.Expect(fixed.dwSignature == VS_FFI_SIGNATURE, L"the fixed information has no signature");
    check.Expect(fixed.dwFileVersionMS == high && fixed.dwFileVersionLS == low,
                 L"the fixed file version is not the project's");
    check.Expect(fixed.dwProductVersionMS == high && fixed.dwProductVersionLS == low,
                 L"the fixed product version is not the project's");
    check.Expect(fixed.dwFileType == VFT_APP, L"is not marked as a program");
    // Only the flag bits the mask declares valid count.
    check.Expect((fixed.dwFileFlags & fixed.dwFileFlagsMask) == 0,
                 L"is marked as a debug, prerelease or patched build");
  }

  const bool hasTranslation =
      VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4;
  // The && keeps value from being read when the query failed, as it may then still point to the
  // fixed information.
  check.Expect(hasTranslation && static_cast<const WORD*>(value)[0] == 0x0409 &&
                   static_cast<const WORD*>(value)[1] == 1200,
               L"its strings are not marked as U.S. English in Unicode");

  const std::wstring fileVersion = std::to_wstring(version.Major) + L"." +
                                   std::to_wstring(version.Minor) + L"." +
                                   std::to_wstring(version.Patch) + L".0";
  check.ExpectText(L"ProductVersion", StringValue(info, L"ProductVersion"), version.Text);
  check.ExpectText(L"FileVersion", StringValue(info, L"FileVersion"), fileVersion);
  check.ExpectText(L"OriginalFilename", StringValue(info, L"OriginalFilename"), fileName);
  // InternalName is the file name without the four characters of ".exe".
  check.ExpectText(L"InternalName", StringValue(info, L"InternalName"),
                   fileName.substr(0, fileName.size() - 4));
  if (description != nullptr)
    check.ExpectText(L"FileDescription", StringValue(info, L"FileDescription"), description);
  for (const auto& common : kCommonStrings)
    check.ExpectText(common.Name, StringValue(info, common.Name), common.Value);
  return !check.Failed();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: version_check PROGRAM...\n", stderr);
    return 2;
  }
  const TVersion version = ProjectVersion();
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::wstring path = WindowsPath(argv[i]);
    // Called before the result is joined into ok, so a failure does not keep later programs from
    // being checked.
    const bool good = CheckProgram(path, version);
    std::fwprintf(stdout, L"%ls: %ls\n", path.c_str(),
                  good ? L"version resource as expected" : L"FAILED");
    ok = ok && good;
  }
  return ok ? 0 : 1;
}

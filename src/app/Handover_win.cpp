#include "app/Handover_win.h"

// These need <windows.h> first.
#include <sddl.h>

#include "app/Handover.h"
#include "platform/WinOwners_win.h"

struct TBurst::TRecord {
  DWORD LeaderProcess;
  DWORD LatestStart;  // when the latest process of the burst was made
  // The leader's window once it shows; 0 until then.
  uint64_t LeaderWindow;
};

namespace {

// A follower waits this long for the leader's window (a start under load can
// take seconds), and as long for the leader to take the files.
constexpr DWORD WindowWaitMs = 10000, AnswerWaitMs = 10000;

// The user's SID as text: the names are per user, also where several users
// share a session (a program run as another user).
TText UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return TText();
  TText sid;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  wchar_t* text = nullptr;
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    sid = reinterpret_cast<const char16_t*>(text);
    LocalFree(text);
  }
  CloseHandle(token);
  return sid;
}

}  // namespace

template <typename TChange>
bool TBurst::WithRecord(TChange change) {
  if (!record_) return false;
  const DWORD waited = WaitForSingleObject(lock_, WindowWaitMs);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return false;
  change(*record_);
  ReleaseMutex(lock_);
  return true;
}

TBurst::TBurst(uint32_t started, bool namesFiles) : started_(started) {
  if (!namesFiles) return;
  const TText sid = UserSid();
  if (sid.empty()) return;
  const TText name = u"Local\\Sealwright.Burst." + sid;
  lock_ = CreateMutexW(nullptr, FALSE, Wide(name + u".Lock"));
  mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                DWORD(sizeof(TRecord)), Wide(name + u".Leader"));
  if (!lock_ || !mapping_) return;
  record_ = static_cast<TRecord*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, sizeof(TRecord)));
  // A leader whose moment has passed, or that is gone, leads no more: this
  // process leads the next burst.
  (void)WithRecord([this](TRecord& record) {
    if (record.LeaderProcess != 0 && JoinsBurst(record.LatestStart, started_)) {
      follows_ = true;
      record.LatestStart = LaterStart(record.LatestStart, started_);
      return;
    }
    record = {GetCurrentProcessId(), DWORD(started_), 0};
    leads_ = true;
  });
}

TBurst::~TBurst() {
  // Followers of a leader that has gone find no window and open their own.
  if (leads_)
    (void)WithRecord([](TRecord& record) {
      if (record.LeaderProcess == GetCurrentProcessId()) record.LeaderWindow = 0;
    });
  if (record_) UnmapViewOfFile(record_);
  if (mapping_) CloseHandle(mapping_);
  if (lock_) CloseHandle(lock_);
}

void TBurst::Publish(HWND window) {
  if (!leads_) return;
  (void)WithRecord([window](TRecord& record) {
    if (record.LeaderProcess == GetCurrentProcessId())
      record.LeaderWindow = reinterpret_cast<uintptr_t>(window);
  });
}

bool TBurst::HandOver(const std::vector<TText>& files) {
  if (!follows_) return false;
  HWND leader = nullptr;
  DWORD leaderProcess = 0;
  const DWORD begun = GetTickCount();
  while (!leader) {
    (void)WithRecord([&](TRecord& record) {
      leader = reinterpret_cast<HWND>(uintptr_t(record.LeaderWindow));
      leaderProcess = record.LeaderProcess;
    });
    if (leader) break;
    if (GetTickCount() - begun > WindowWaitMs) return false;
    Sleep(20);
  }
  // The leader brings its window to the front when it takes the files.
  AllowSetForegroundWindow(leaderProcess);
  const TText message = EncodeHandover(started_, files);
  COPYDATASTRUCT data = {};
  data.dwData = HandoverTag;
  data.cbData = DWORD(message.size() * sizeof(char16_t));
  data.lpData = const_cast<char16_t*>(message.data());
  DWORD_PTR taken = FALSE;
  return SendMessageTimeoutW(leader, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, AnswerWaitMs, &taken) &&
         taken == TRUE;
}

#include "app/ScreenReader_win.h"

// The property identifiers of <oleacc.h> are defined in this file.
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <initializer_list>

namespace {

// The UI Automation property that makes an element a live region, and its
// polite value (uiautomationclient.h of newer SDKs; annotations take UI
// Automation properties since Windows 8).
// {c12bcd8e-2a8e-4950-8ae7-3625111d58eb}
constexpr GUID LiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG PoliteLiveSetting = 1;

}  // namespace

// COM's library is loaded here rather than linked, so that the window starts
// where it is missing. The window's thread becomes a single-threaded
// apartment, as the file dialog wants it too; where COM was started there
// already in another mode it still serves, and is only ours to stop when
// this started it.
TScreenReaderAnnotations::TScreenReaderAnnotations()
    : com_(LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
  if (!com_) return;
  const auto initialize = ComCall<decltype(&CoInitializeEx)>("CoInitializeEx");
  const auto create = ComCall<decltype(&CoCreateInstance)>("CoCreateInstance");
  if (!initialize || !create) return;
  const HRESULT started = initialize(nullptr, COINIT_APARTMENTTHREADED);
  comStarted_ = SUCCEEDED(started);
  if (!comStarted_ && started != RPC_E_CHANGED_MODE) return;
  void* services = nullptr;
  if (SUCCEEDED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                       &services)))
    services_ = static_cast<IAccPropServices*>(services);
}

TScreenReaderAnnotations::~TScreenReaderAnnotations() {
  Clear();
  if (services_) services_->Release();
  if (comStarted_) {
    const auto uninitialize = ComCall<decltype(&CoUninitialize)>("CoUninitialize");
    if (uninitialize) uninitialize();
  }
}

template <typename TCall>
TCall TScreenReaderAnnotations::ComCall(const char* name) const {
  return reinterpret_cast<TCall>(reinterpret_cast<void*>(GetProcAddress(com_.Get(), name)));
}

void TScreenReaderAnnotations::SetName(HWND control, const TText& name) {
  if (!services_ || !control) return;
  if (FAILED(services_->SetHwndPropStr(control, DWORD(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                       Wide(name))))
    return;
  if (std::find(annotated_.begin(), annotated_.end(), control) == annotated_.end())
    annotated_.push_back(control);
}

void TScreenReaderAnnotations::MarkLive(HWND line, DWORD quietMs) {
  if (!line) return;
  liveLines_.push_back({line, quietMs, 0, false});
  if (!services_) return;
  VARIANT polite = {};
  V_VT(&polite) = VT_I4;
  V_I4(&polite) = PoliteLiveSetting;
  if (SUCCEEDED(services_->SetHwndProp(line, DWORD(OBJID_CLIENT), CHILDID_SELF, LiveSettingProperty,
                                       polite)) &&
      std::find(annotated_.begin(), annotated_.end(), line) == annotated_.end())
    annotated_.push_back(line);
}

// The name of a static line is its text: the name change is what a reader
// that follows the line hears; the live-region event is what makes one read
// it without following it. An emptied line has nothing to say. Neither event
// needs an annotation.
void TScreenReaderAnnotations::TextChanged(HWND line) {
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, line, OBJID_CLIENT, CHILDID_SELF);
  if (GetWindowTextLengthW(line) == 0) return;
  for (TLiveLine& live : liveLines_) {
    if (live.Line != line) continue;
    const ULONGLONG now = GetTickCount64();
    if (live.Announced && now - live.LastAnnounced < live.QuietMs) return;
    live.Announced = true;
    live.LastAnnounced = now;
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, line, OBJID_CLIENT, CHILDID_SELF);
    return;
  }
}

// A property never set on a control is cleared without complaint; one the
// system does not know (a live region before Windows 8) fails the whole call,
// so each goes on its own.
void TScreenReaderAnnotations::Clear() {
  if (services_) {
    for (HWND control : annotated_)
      for (const MSAAPROPID& property : {PROPID_ACC_NAME, LiveSettingProperty})
        (void)services_->ClearHwndProps(control, DWORD(OBJID_CLIENT), CHILDID_SELF, &property, 1);
  }
  annotated_.clear();
  liveLines_.clear();
}

/*
 * Asks Active Accessibility for the name of a window's client object, and tests whether a name set
 * by annotation comes back the same way. The annotation test makes a window of its own, annotates
 * it and reads it through the same query as the other callers. Each of the two opens its own COM
 * scope, so the scopes nest during that test.
 */
#include "AccessibleNames.h"

#include <initguid.h>
#include <oleacc.h>

#include <cstdio>

#include "Utf8.h"

namespace {

// COM for the length of one question.
class TComScope {
 public:
  // S_FALSE, given when the thread already has COM, counts as success and still needs its
  // CoUninitialize. After a failure there must be none.
  TComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~TComScope() {
    if (started_) CoUninitialize();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;

 private:
  bool started_;
};

std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

}  // namespace

std::string AccessibleName(HWND control) {
  const TComScope com;
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, DWORD(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&object))))
    return "no accessible object";
  VARIANT self = {};
  V_VT(&self) = VT_I4;
  V_I4(&self) = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT result = object->get_accName(self, &name);
  object->Release();
  // No name and an empty name both read as "none".
  std::string text = result == S_OK && name ? Utf8(name) : "none";
  SysFreeString(name);
  return text.empty() ? "none" : text;
}

bool AnnotatedNamesShow(std::string& why) {
  why.clear();
  const TComScope com;
  IAccPropServices* services = nullptr;
  HRESULT result = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IAccPropServices, reinterpret_cast<void**>(&services));
  if (FAILED(result)) {
    why = "no annotation service: " + Hex(result);
    return false;
  }
  // Never shown, and without a caption, so the text "annotated" can come only from the annotation.
  const HWND window = CreateWindowExW(0, L"BUTTON", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  result = services->SetHwndPropStr(window, DWORD(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                    L"annotated");
  // Read before the annotation is cleared and the window destroyed.
  const std::string shown = SUCCEEDED(result) ? AccessibleName(window) : std::string();
  (void)services->ClearHwndProps(window, DWORD(OBJID_CLIENT), CHILDID_SELF, &PROPID_ACC_NAME, 1);
  services->Release();
  DestroyWindow(window);
  if (FAILED(result))
    why = "SetHwndPropStr answers " + Hex(result);
  else if (shown != "annotated")
    why = "an annotated name reads back as \"" + shown + "\"";
  return why.empty();
}

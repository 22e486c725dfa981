// What a screen reader needs that the controls do not tell it themselves: a
// name for a control with no label before it, and lines whose new texts are
// read out where they change. The names and the live lines are annotations of
// the controls' accessible objects (the system's dynamic annotation), so the
// window looks the same. Without COM, without the accessibility library, or
// where it does not annotate, the controls stay as they were and the window
// works on; the change events need neither.
#pragma once

#include <vector>

#include "base/Types.h"
#include "platform/WinApi_win.h"
#include "platform/WinOwners_win.h"

struct IAccPropServices;

class TScreenReaderAnnotations {
 public:
  TScreenReaderAnnotations();
  ~TScreenReaderAnnotations();
  TScreenReaderAnnotations(const TScreenReaderAnnotations&) = delete;
  TScreenReaderAnnotations& operator=(const TScreenReaderAnnotations&) = delete;

  // What a screen reader says for the control, in place of a label it would
  // look for before it.
  void SetName(HWND control, const TText& name);
  // A screen reader reads the line's new texts wherever the focus is, after
  // what it is saying (a polite live region). quietMs: how long after one
  // announcement the next waits, so that a line that changes many times a
  // second is not read out number by number long after it moved on.
  void MarkLive(HWND line, DWORD quietMs);
  // The line's text has changed.
  void TextChanged(HWND line);
  // The annotations come off; before the controls are destroyed.
  void Clear();

 private:
  struct TLiveLine {
    HWND Line;
    DWORD QuietMs;
    ULONGLONG LastAnnounced;
    bool Announced;
  };

  // A function of COM's library; null when it has none of the name.
  template <typename TCall>
  TCall ComCall(const char* name) const;

  TLibrary com_;
  IAccPropServices* services_ = nullptr;
  bool comStarted_ = false;
  std::vector<HWND> annotated_;
  std::vector<TLiveLine> liveLines_;
};

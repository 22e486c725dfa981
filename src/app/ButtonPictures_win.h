// The 16 x 16 pictures of the push buttons: 16-colour bitmap resources on a
// magenta background, shown through a masked image list so the magenta is
// transparent, with a greyed copy for the disabled button. Above 96 DPI each
// pixel is repeated (nearest neighbour), which keeps the edges sharp and the
// magenta exact.
#pragma once

#include "platform/WinApi_win.h"

// These need <windows.h> first.
#include <commctrl.h>

#include "platform/WinOwners_win.h"

struct TImageListTraits {
  using THandle = HIMAGELIST;
  static THandle None() { return nullptr; }
  static bool Close(THandle handle) { return ImageList_Destroy(handle) != FALSE; }
};
using TImageList = TWinOwner<TImageListTraits>;

// Owns one image list; destroyed with the owner.
class TButtonPicture {
 public:
  TButtonPicture() = default;
  TButtonPicture(const TButtonPicture&) = delete;
  TButtonPicture& operator=(const TButtonPicture&) = delete;

  // Loads the bitmap resource at the size for dpi and puts it on the button
  // beside its text, in place of pictures attached before. A missing resource
  // leaves the button as it was.
  void Attach(HINSTANCE instance, int bitmapId, HWND button, int dpi);

 private:
  TImageList images_;
};

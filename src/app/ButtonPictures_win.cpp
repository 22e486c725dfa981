#include "app/ButtonPictures_win.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int PictureSize = 16;
constexpr COLORREF TransparentColor = RGB(255, 0, 255);
// Push-button states as a button image list indexes them (from 1, vssym32.h).
constexpr int StateNormal = 1, StateDisabled = 4, StateCount = 6;

// The bitmap resource as a 16 x 16 top-down 32-bit picture, optionally greyed
// (lighter grey tones; the magenta background is kept so it stays transparent).
HBITMAP LoadPicture(HINSTANCE instance, int bitmapId, bool greyed) {
  const HBITMAP loaded = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!loaded) return nullptr;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = PictureSize;
  info.bmiHeader.biHeight = -PictureSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  std::vector<uint32_t> pixels(PictureSize * PictureSize);
  const HDC screen = GetDC(nullptr);
  const int lines = GetDIBits(screen, loaded, 0, PictureSize, pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(loaded);
  if (lines != PictureSize) {
    ReleaseDC(nullptr, screen);
    return nullptr;
  }
  if (greyed) {
    // DIB pixels are 0x00RRGGBB.
    for (uint32_t& pixel : pixels) {
      const uint32_t red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
      if (RGB(red, green, blue) == TransparentColor) continue;
      const uint32_t level = 128 + (red * 30 + green * 59 + blue * 11) / 100 / 2;
      pixel = level << 16 | level << 8 | level;
    }
  }
  void* bits = nullptr;
  const HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!picture) return nullptr;
  std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
  return picture;
}

}  // namespace

TButtonPicture::~TButtonPicture() {
  if (images_) ImageList_Destroy(images_);
}

void TButtonPicture::Attach(HINSTANCE instance, int bitmapId, HWND button) {
  if (images_) return;
  images_ = ImageList_Create(PictureSize, PictureSize, ILC_COLOR24 | ILC_MASK, 6, 0);
  if (!images_) return;
  // One picture per push-button state; only the disabled one is greyed.
  for (int state = StateNormal; state <= StateCount; ++state) {
    const HBITMAP picture = LoadPicture(instance, bitmapId, state == StateDisabled);
    const int added = picture ? ImageList_AddMasked(images_, picture, TransparentColor) : -1;
    if (picture) DeleteObject(picture);
    if (added < 0) {
      ImageList_Destroy(images_);
      images_ = nullptr;
      return;
    }
  }
  BUTTON_IMAGELIST list = {};
  list.himl = images_;
  list.margin = RECT{6, 0, 0, 0};
  list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
  SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
}

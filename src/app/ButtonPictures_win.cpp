#include "app/ButtonPictures_win.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// At 96 DPI: the resources' size and the gap before the picture.
constexpr int PictureSize = 16, PictureMargin = 6;
constexpr COLORREF TransparentColor = RGB(255, 0, 255);
// Push-button states as a button image list indexes them (from 1, vssym32.h).
constexpr int StateNormal = 1, StateDisabled = 4, StateCount = 6;

// The bitmap resource as a size x size top-down 32-bit picture, optionally
// greyed (lighter grey tones; the magenta background is kept so it stays
// transparent).
TGdiObject<HBITMAP> LoadPicture(HINSTANCE instance, int bitmapId, bool greyed, int size) {
  TGdiObject<HBITMAP> loaded(static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!loaded) return {};

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = PictureSize;
  info.bmiHeader.biHeight = -PictureSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  std::vector<uint32_t> pixels(PictureSize * PictureSize);
  const TWindowDc screen(nullptr);
  const int lines =
      GetDIBits(screen.Get(), loaded.Get(), 0, PictureSize, pixels.data(), &info, DIB_RGB_COLORS);
  loaded.Reset();
  if (lines != PictureSize) return {};
  if (greyed) {
    // DIB pixels are 0x00RRGGBB.
    for (uint32_t& pixel : pixels) {
      const uint32_t red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
      if (RGB(red, green, blue) == TransparentColor) continue;
      const uint32_t level = 128 + (red * 30 + green * 59 + blue * 11) / 100 / 2;
      pixel = level << 16 | level << 8 | level;
    }
  }
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  void* bits = nullptr;
  TGdiObject<HBITMAP> picture(
      CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!picture) return {};
  // Each output pixel takes the source pixel it falls on.
  uint32_t* out = static_cast<uint32_t*>(bits);
  for (int y = 0; y < size; ++y) {
    const int row = y * PictureSize / size;
    for (int x = 0; x < size; ++x)
      out[y * size + x] = pixels[std::size_t(row * PictureSize + x * PictureSize / size)];
  }
  return picture;
}

}  // namespace

void TButtonPicture::Attach(HINSTANCE instance, int bitmapId, HWND button, int dpi) {
  const int size = MulDiv(PictureSize, dpi, USER_DEFAULT_SCREEN_DPI);
  TImageList images(ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 6, 0));
  if (!images) return;
  // One picture per push-button state; only the disabled one is greyed.
  for (int state = StateNormal; state <= StateCount; ++state) {
    const TGdiObject<HBITMAP> picture =
        LoadPicture(instance, bitmapId, state == StateDisabled, size);
    if (!picture || ImageList_AddMasked(images.Get(), picture.Get(), TransparentColor) < 0) return;
  }
  BUTTON_IMAGELIST list = {};
  list.himl = images.Get();
  list.margin = RECT{MulDiv(PictureMargin, dpi, USER_DEFAULT_SCREEN_DPI), 0, 0, 0};
  list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
  SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
  // The button no longer uses the previous list.
  images_ = std::move(images);
}

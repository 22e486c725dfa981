/*
 * Copies the screen once, in the constructor, into a pixel array that Pixel and SaveBmp both read,
 * so their answers belong to the same moment however late they are called. Pixel answers a point
 * off the screen with a word instead of a colour, while SaveBmp clips its rectangle and throws
 * when nothing is left of it.
 */
#include "ScreenCapture.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "TestFiles.h"
#include "platform/WinOwners_win.h"

TScreenCapture::TScreenCapture()
    : width_(GetSystemMetrics(SM_CXSCREEN)), height_(GetSystemMetrics(SM_CYSCREEN)) {
  if (width_ <= 0 || height_ <= 0) throw std::runtime_error("no screen size");
  const TWindowDc screen(nullptr);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const TGdiObject<HBITMAP> bitmap(
      CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const HDC memory = CreateCompatibleDC(screen.Get());
  if (!bitmap || !memory) throw std::runtime_error("cannot make a bitmap of the screen");
  const HGDIOBJ previous = SelectObject(memory, bitmap.Get());
  const BOOL copied = BitBlt(memory, 0, 0, width_, height_, screen.Get(), 0, 0, SRCCOPY);
  // GDI may still hold the copy in its queue; it has to be carried out before the bitmap's memory
  // is read directly.
  GdiFlush();
  // A bitmap cannot be deleted while a device context holds it, so the previous one goes back
  // first. The result of the copy is checked after this, so that a failure does not leave the
  // context behind.
  SelectObject(memory, previous);
  DeleteDC(memory);
  if (!copied) throw std::runtime_error("cannot read the screen");
  const DWORD* source = static_cast<const DWORD*>(bits);
  pixels_.assign(source, source + size_t(width_) * size_t(height_));
}

std::string TScreenCapture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return "outside";
  char text[8];
  std::snprintf(
      text, sizeof text, "%06lX",
      static_cast<unsigned long>(pixels_[size_t(y) * size_t(width_) + size_t(x)] & 0xFFFFFF));
  return text;
}

void TScreenCapture::SaveBmp(const std::wstring& path, const TRect& part) const {
  // What lies off the screen is left out.
  const int left = std::max(part[0], 0), top = std::max(part[1], 0);
  // A part {-10, 0, 50, 20} gives left 0 and, on a wide enough screen, width 40: the right edge
  // counts from the unclipped start.
  const int width = std::min(part[0] + part[2], width_) - left;
  const int height = std::min(part[1] + part[3], height_) - top;
  if (width <= 0 || height <= 0) throw std::runtime_error("the part to save is not on the screen");
  // BMP rows fill whole groups of four bytes: 5 pixels take 15 bytes, rounded up to 16.
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER header = {};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = DWORD(file.bfOffBits + stride * size_t(height));
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;  // bottom-up, as every reader takes it
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
  // The picture is held top-down but the positive height promises the bottom row first, so the
  // rows go out in reverse.
  for (int row = height - 1; row >= 0; --row) {
    std::string line(stride, '\0');
    for (int column = 0; column < width; ++column) {
      const DWORD colour = pixels_[size_t(top + row) * size_t(width_) + size_t(left + column)];
      line[size_t(column) * 3] = char(colour & 0xFF);
      line[size_t(column) * 3 + 1] = char((colour >> 8) & 0xFF);
      line[size_t(column) * 3 + 2] = char((colour >> 16) & 0xFF);
    }
    bytes += line;
  }
  WriteFileBytes(path, bytes);
}

// What the screen shows, read through the screen's device context (GDI reads
// back what the display holds, as a screenshot tool would), and kept as a BMP.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "WindowDriver.h"

class TScreenCapture {
 public:
  // The whole screen at this moment.
  TScreenCapture();

  // "RRGGBB" at a point of the screen.
  std::string Pixel(int x, int y) const;
  // A part of the picture (screen coordinates) as a 24-bit BMP file.
  void SaveBmp(const std::wstring& path, const TRect& part) const;
  void SaveBmp(const std::wstring& path) const { SaveBmp(path, {0, 0, width_, height_}); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<DWORD> pixels_;  // top-down rows of 0x00RRGGBB
};

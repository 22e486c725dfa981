// The window's design at 96 DPI: the client area (id 0) and each control,
// left, top, width, height in client coordinates. A label's width follows its
// text in the font at hand (Wine has no Verdana), so only its position and
// height are the design's.
#pragma once

#include "ControlIds.h"
#include "WindowDriver.h"

struct TDesignRect {
  int Id;
  TRect Rect;
};

inline const TDesignRect kDesign[] = {
    {0, {0, 0, 265, 393}},
    {IDC_FILENAME_LABEL, {24, 24, 49, 13}},
    {IDC_FILENAME, {24, 40, 217, 23}},
    {IDC_BROWSE, {136, 72, 105, 33}},
    {IDC_PASSWORD_LABEL, {24, 120, 57, 13}},
    {IDC_PASSWORD, {24, 136, 217, 23}},
    {IDC_REPEAT_LABEL, {24, 176, 117, 13}},
    {IDC_REPEAT, {24, 192, 217, 23}},
    {IDC_ENCRYPTION, {24, 233, 217, 23}},
    {IDC_STATUS, {24, 275, 217, 20}},
    {IDC_PERCENT, {24, 299, 217, 20}},
    {IDC_ENCRYPT, {24, 336, 105, 33}},
    {IDC_DECRYPT, {136, 336, 105, 33}},
};

inline const int kLabelIds[] = {IDC_FILENAME_LABEL, IDC_PASSWORD_LABEL, IDC_REPEAT_LABEL};

inline bool IsLabel(int id) {
  for (int label : kLabelIds)
    if (label == id) return true;
  return false;
}

// Left, top and height: what a label keeps of the design.
inline TRect WithoutWidth(const TRect& rect) {
  return {rect[0], rect[1], 0, rect[3]};
}

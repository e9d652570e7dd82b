// The bitmap resource is drawn for 96 DPI; a static control shows a bitmap at its own
// size, so at 144 DPI it ended two thirds of the way down its slot. It is stretched by
// the display's DPI, as the dialogs grow with it: at 96 DPI it stays pixel for pixel
// what the packager drew (the slot in dialog units can round a pixel either way). One
// stretched copy serves both dialogs; it is made on first use.
#include "ui/win32/SidePicture.h"

#include "ui/win32/FrontEndState.h"

namespace {

HBITMAP stretched = nullptr;
SIZE stretchedSize = {};

HBITMAP stretch(HBITMAP source, SIZE to) {
  BITMAP from;
  if (GetObjectA(source, sizeof from, &from) == 0) return nullptr;
  if (from.bmWidth == to.cx && from.bmHeight == to.cy) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC src = CreateCompatibleDC(screen);
  HDC dst = CreateCompatibleDC(screen);
  HBITMAP result = CreateCompatibleBitmap(screen, to.cx, to.cy);
  if (src && dst && result) {
    HGDIOBJ oldSrc = SelectObject(src, source);
    HGDIOBJ oldDst = SelectObject(dst, result);
    SetStretchBltMode(dst, HALFTONE);  // averaged pixels: smooth, not blocky
    SetBrushOrgEx(dst, 0, 0, nullptr);
    StretchBlt(dst, 0, 0, to.cx, to.cy, src, 0, 0, from.bmWidth, from.bmHeight, SRCCOPY);
    SelectObject(src, oldSrc);
    SelectObject(dst, oldDst);
  }
  if (src) DeleteDC(src);
  if (dst) DeleteDC(dst);
  ReleaseDC(nullptr, screen);
  return result;
}

}  // namespace

void ShowSidePicture(HWND dialog, int id) {
  HBITMAP picture = UiState().sidePicture;
  if (picture == nullptr) return;
  BITMAP from;
  if (GetObjectA(picture, sizeof from, &from) == 0) return;
  HDC screen = GetDC(dialog);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(dialog, screen);
  const SIZE size = {MulDiv(from.bmWidth, dpi, 96), MulDiv(from.bmHeight, dpi, 96)};
  if (stretched == nullptr || stretchedSize.cx != size.cx || stretchedSize.cy != size.cy) {
    FreeSidePicture();
    stretched = stretch(picture, size);
    stretchedSize = size;
  }
  SendDlgItemMessageA(dialog, id, STM_SETIMAGE, IMAGE_BITMAP,
                      reinterpret_cast<LPARAM>(stretched ? stretched : picture));
}

void FreeSidePicture() {
  if (stretched) DeleteObject(stretched);
  stretched = nullptr;
}

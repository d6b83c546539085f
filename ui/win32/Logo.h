#pragma once
// The product's logo, a PNG picture with transparency kept in the program's resources
// (LOGO, RCDATA), drawn with GDI+, which reads PNG. It is read the first time it is
// drawn, so a window that nobody opens costs nothing.

#include <windows.h>

#include <memory>

namespace Gdiplus {
class Bitmap;
}

class TLogo {
public:
  TLogo();
  ~TLogo();
  TLogo(const TLogo&) = delete;
  TLogo& operator=(const TLogo&) = delete;

  // Draws the picture centred in `area`, scaled with its proportions kept, over what
  // is there already.
  void Draw(HDC target, const RECT& area);

private:
  void Load();

  ULONG_PTR FToken = 0;
  std::unique_ptr<Gdiplus::Bitmap> FPicture;
};

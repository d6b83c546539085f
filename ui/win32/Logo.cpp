#include "ui/win32/Logo.h"

#include <objidl.h>
#include <shlwapi.h>

#include <algorithm>
#include <gdiplus.h>

namespace {

// The resource's bytes as a stream GDI+ reads from.
IStream* ResourceStream(const wchar_t* name) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return nullptr;
  const HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return nullptr;
  return SHCreateMemStream(static_cast<const BYTE*>(bytes), SizeofResource(module, found));
}

}  // namespace

TLogo::TLogo() = default;

void TLogo::Load() {
  const Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&FToken, &input, nullptr) != Gdiplus::Ok) return;
  IStream* stream = ResourceStream(L"LOGO");
  if (stream == nullptr) return;
  FPicture.reset(Gdiplus::Bitmap::FromStream(stream));
  stream->Release();
  if (FPicture && FPicture->GetLastStatus() != Gdiplus::Ok) FPicture.reset();
}

TLogo::~TLogo() {
  FPicture.reset();
  if (FToken != 0) Gdiplus::GdiplusShutdown(FToken);
}

void TLogo::Draw(HDC target, const RECT& area) {
  if (FToken == 0) Load();
  if (!FPicture) return;
  const double width = area.right - area.left;
  const double height = area.bottom - area.top;
  const double scale = std::min(width / FPicture->GetWidth(), height / FPicture->GetHeight());
  const int drawnWidth = static_cast<int>(FPicture->GetWidth() * scale);
  const int drawnHeight = static_cast<int>(FPicture->GetHeight() * scale);
  Gdiplus::Graphics graphics(target);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  graphics.DrawImage(FPicture.get(), area.left + (area.right - area.left - drawnWidth) / 2,
                     area.top + (area.bottom - area.top - drawnHeight) / 2, drawnWidth, drawnHeight);
}

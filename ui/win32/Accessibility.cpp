#include "ui/win32/Accessibility.h"

#include <oleacc.h>

namespace {

// Written out, since the import library's definitions of these can't be relied on.
constexpr CLSID AccPropServicesClass = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID AccPropServicesInterface = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID AccessibleName = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
constexpr GUID LiveSetting = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG Polite = 1;
// EVENT_OBJECT_LIVEREGIONCHANGED, of Windows 8 and later; earlier systems ignore it.
constexpr DWORD LiveRegionChanged = 0x8019;

// The annotation service, made once per thread that asks (the UI thread).
IAccPropServices* PropertyServices() {
  thread_local IAccPropServices* const services = [] {
    void* made = nullptr;
    if (FAILED(CoCreateInstance(AccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, AccPropServicesInterface, &made)))
      return static_cast<IAccPropServices*>(nullptr);
    return static_cast<IAccPropServices*>(made);
  }();
  return services;
}

}  // namespace

void SetAccessibleName(HWND control, LONG child, const std::wstring& name) {
  if (IAccPropServices* services = PropertyServices())
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), static_cast<DWORD>(child), AccessibleName,
                             name.c_str());
}

void MarkLiveRegion(HWND control) {
  IAccPropServices* services = PropertyServices();
  if (services == nullptr) return;
  VARIANT polite;
  VariantInit(&polite);
  polite.vt = VT_I4;
  polite.lVal = Polite;
  services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, LiveSetting, polite);
}

void AnnounceChange(HWND control) { NotifyWinEvent(LiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF); }

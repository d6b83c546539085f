#include "ui/win32/Accessibility.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "ui/win32/ComApartment.h"

namespace {

// Written out, since the import library's definitions of these can't be relied on.
constexpr CLSID AccPropServicesClass = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID AccPropServicesInterface = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID AccessibleName = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
constexpr GUID LiveSetting = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG Polite = 1;
// EVENT_OBJECT_LIVEREGIONCHANGED, of Windows 8 and later; earlier systems ignore it.
constexpr DWORD LiveRegionChanged = 0x8019;

using TAnnotation = std::function<void(IAccPropServices&)>;

// The annotations of the thread's windows (the UI thread's). The annotation service
// (and the accessibility library with it) is made when assistive technology first
// asks an annotated control about itself (WM_GETOBJECT), before that question is
// answered; until then the annotations wait here, so a program that nobody reads
// with a screen reader never loads it.
struct TAnnotations {
  std::vector<TAnnotation> Waiting;
  std::vector<HWND> Watched;
  bool Asked = false;
  IAccPropServices* Services = nullptr;

  void MakeServicesAndAnnotate();
};
thread_local TAnnotations annotations;

LRESULT CALLBACK WatchForTheFirstQuestion(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR) {
  if (message != WM_GETOBJECT) return DefSubclassProc(window, message, wParam, lParam);
  annotations.MakeServicesAndAnnotate();
  // Asked again, so that the answer is the annotated one, however Windows gives it.
  return SendMessageW(window, message, wParam, lParam);
}

void TAnnotations::MakeServicesAndAnnotate() {
  for (const HWND window : Watched) RemoveWindowSubclass(window, WatchForTheFirstQuestion, 0);
  Watched.clear();
  Asked = true;
  EnterComApartment();
  void* made = nullptr;
  if (SUCCEEDED(CoCreateInstance(AccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, AccPropServicesInterface, &made)))
    Services = static_cast<IAccPropServices*>(made);
  if (Services != nullptr)
    for (const TAnnotation& annotation : Waiting) annotation(*Services);
  Waiting.clear();
}

void Annotate(HWND control, TAnnotation annotation) {
  if (annotations.Asked) {
    if (annotations.Services != nullptr) annotation(*annotations.Services);
    return;
  }
  annotations.Waiting.push_back(std::move(annotation));
  const bool watched =
      std::find(annotations.Watched.begin(), annotations.Watched.end(), control) != annotations.Watched.end();
  if (watched) return;
  if (SetWindowSubclass(control, WatchForTheFirstQuestion, 0, 0))
    annotations.Watched.push_back(control);
  else
    // Nothing would tell when to annotate: at once, then.
    annotations.MakeServicesAndAnnotate();
}

}  // namespace

void SetAccessibleName(HWND control, LONG child, const std::wstring& name) {
  Annotate(control, [=](IAccPropServices& services) {
    services.SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), static_cast<DWORD>(child), AccessibleName,
                            name.c_str());
  });
}

void MarkLiveRegion(HWND control) {
  Annotate(control, [=](IAccPropServices& services) {
    VARIANT polite;
    VariantInit(&polite);
    polite.vt = VT_I4;
    polite.lVal = Polite;
    services.SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, LiveSetting, polite);
  });
}

void AnnounceChange(HWND control) { NotifyWinEvent(LiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF); }

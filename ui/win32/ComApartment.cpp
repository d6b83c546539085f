#include "ui/win32/ComApartment.h"

#include <objbase.h>

namespace {

thread_local bool entered = false;

}  // namespace

void EnterComApartment() {
  if (entered) return;
  entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

void LeaveComApartment() {
  if (!entered) return;
  CoUninitialize();
  entered = false;
}

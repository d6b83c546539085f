#include "ui/win32/LinkOpener.h"

#include <windows.h>
#include <exdisp.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "ui/win32/ComApartment.h"

namespace {

// Holds one COM reference and gives it back when it goes.
template <class Interface>
class TComRef {
public:
  TComRef() = default;
  ~TComRef() {
    if (FPointer != nullptr) FPointer->Release();
  }
  TComRef(const TComRef&) = delete;
  TComRef& operator=(const TComRef&) = delete;
  Interface* operator->() const { return FPointer; }
  Interface** Out() { return &FPointer; }
  void** OutVoid() { return reinterpret_cast<void**>(&FPointer); }

private:
  Interface* FPointer = nullptr;
};

// The desktop's shell object, reached from its window: Explorer's process serves it.
bool DesktopShellExecute(const std::wstring& url) {
  EnterComApartment();
  TComRef<IShellWindows> windows;
  if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(IShellWindows),
                              windows.OutVoid())))
    return false;
  VARIANT desktop;
  VariantInit(&desktop);
  desktop.vt = VT_I4;
  desktop.lVal = CSIDL_DESKTOP;
  VARIANT empty;
  VariantInit(&empty);
  long window = 0;
  TComRef<IDispatch> found;
  if (windows->FindWindowSW(&desktop, &empty, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, found.Out()) != S_OK)
    return false;
  TComRef<IServiceProvider> services;
  TComRef<IShellBrowser> browser;
  TComRef<IShellView> view;
  TComRef<IDispatch> background;
  TComRef<IShellFolderViewDual> folderView;
  TComRef<IDispatch> application;
  TComRef<IShellDispatch2> shell;
  if (FAILED(found->QueryInterface(__uuidof(IServiceProvider), services.OutVoid())) ||
      FAILED(services->QueryService(SID_STopLevelBrowser, __uuidof(IShellBrowser), browser.OutVoid())) ||
      FAILED(browser->QueryActiveShellView(view.Out())) ||
      FAILED(view->GetItemObject(SVGIO_BACKGROUND, __uuidof(IDispatch), background.OutVoid())) ||
      FAILED(background->QueryInterface(__uuidof(IShellFolderViewDual), folderView.OutVoid())) ||
      FAILED(folderView->get_Application(application.Out())) ||
      FAILED(application->QueryInterface(__uuidof(IShellDispatch2), shell.OutVoid())))
    return false;
  BSTR file = SysAllocString(url.c_str());
  VARIANT operation;
  VariantInit(&operation);
  operation.vt = VT_BSTR;
  operation.bstrVal = SysAllocString(L"open");
  VARIANT show;
  VariantInit(&show);
  show.vt = VT_I4;
  show.lVal = SW_SHOWNORMAL;
  const HRESULT result = shell->ShellExecute(file, empty, empty, operation, show);
  VariantClear(&operation);
  SysFreeString(file);
  return SUCCEEDED(result);
}

// COM too, as the shell's extensions that ShellExecuteW may call on need it.
void OwnShellExecute(const std::wstring& url) {
  EnterComApartment();
  ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

TLinkOpeners ShellLinkOpeners() { return {DesktopShellExecute, OwnShellExecute}; }

TLinkWay OpenLink(const TLinkOpeners& openers, const std::wstring& url) {
  if (openers.ThroughDesktopShell(url)) return TLinkWay::DesktopShell;
  openers.FromThisProcess(url);
  return TLinkWay::ThisProcess;
}

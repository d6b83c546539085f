// The first question assistive technology asks gets the annotated answer. The window
// run starts this suite in a process of its own, so that its question is the first.
//
// Windows' annotation service answers WM_GETOBJECT for a window it annotated from a
// subclass of its own above the program's; Wine keeps no annotations. Here a stand-in
// service, registered for this process under the service's class, does the same with
// an answer a test can tell apart.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Win32TestSupport.h"
#include "ui/Unit1Design.h"
#include "ui/win32/ComApartment.h"

namespace {

constexpr CLSID AccPropServicesClass = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID AccPropServicesInterface = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
// What an annotated window answers WM_GETOBJECT with, here.
constexpr LRESULT AnnotatedAnswer = 0x5a17;

LRESULT CALLBACK AnswerAnnotated(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) return AnnotatedAnswer;
  return DefSubclassProc(window, message, wParam, lParam);
}

// A COM object that lives as long as the test: it answers for IUnknown and its one
// interface, and counts no references.
template <class Interface>
class TTestComObject : public Interface {
public:
  explicit TTestComObject(const IID& id) : FId(id) {}
  HRESULT WINAPI QueryInterface(REFIID id, void** object) override {
    const bool ours = IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, FId);
    *object = ours ? this : nullptr;
    return ours ? S_OK : E_NOINTERFACE;
  }
  ULONG WINAPI AddRef() override { return 2; }
  ULONG WINAPI Release() override { return 1; }

private:
  IID FId;
};

// Keeps the names given, and answers for each window it annotated.
class TStandInServices final : public TTestComObject<IAccPropServices> {
public:
  TStandInServices() : TTestComObject(AccPropServicesInterface) {}
  std::vector<std::pair<HWND, std::wstring>> Names;

  HRESULT WINAPI SetHwndPropStr(HWND window, DWORD, DWORD, MSAAPROPID, LPCWSTR text) override {
    Names.emplace_back(window, text);
    return SetWindowSubclass(window, AnswerAnnotated, 1, 0) ? S_OK : E_FAIL;
  }
  HRESULT WINAPI SetHwndProp(HWND window, DWORD, DWORD, MSAAPROPID, VARIANT) override {
    return SetWindowSubclass(window, AnswerAnnotated, 1, 0) ? S_OK : E_FAIL;
  }
  HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ClearHwndProps(HWND, DWORD, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
  HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
  HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return E_NOTIMPL; }
};

// Makes the one stand-in for whoever asks for the service.
class TStandInFactory final : public TTestComObject<IClassFactory> {
public:
  explicit TStandInFactory(TStandInServices& services) : TTestComObject(IID_IClassFactory), FServices(services) {}

  HRESULT WINAPI CreateInstance(IUnknown* outer, REFIID id, void** object) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return FServices.QueryInterface(id, object);
  }
  HRESULT WINAPI LockServer(BOOL) override { return S_OK; }

private:
  TStandInServices& FServices;
};

TEST(Win32FirstQuestionTest, FirstQuestionOfAnAnnotatedControlGetsTheAnnotatedAnswer) {
  EnterComApartment();
  TStandInServices services;
  TStandInFactory factory(services);
  DWORD registration = 0;
  ASSERT_EQ(CoRegisterClassObject(AccPropServicesClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                  &registration),
            S_OK);
  {
    ShownWin32Windows windows;
    const HWND checkBox = windows.Form1.CheckBox1.Handle();
    ASSERT_TRUE(services.Names.empty()) << "annotated before anyone asked";

    EXPECT_EQ(SendMessageW(checkBox, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), AnnotatedAnswer);

    const std::pair<HWND, std::wstring> name{checkBox, std::wstring(std::begin(Form1Design::CheckBox1Name), std::end(Form1Design::CheckBox1Name) - 1)};
    EXPECT_NE(std::find(services.Names.begin(), services.Names.end(), name), services.Names.end());
  }
  CoRevokeClassObject(registration);
}

}  // namespace

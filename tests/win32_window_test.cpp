#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <chrono>
#include <string>
#include <vector>

#include "FakeNtpServer.h"
#include "TestSupport.h"
#include "WindowsClockInterceptor.h"
#include "Win32TestSupport.h"
#include "ui/UnitConst.h"

namespace {

using namespace std::chrono_literals;

RECT ClientPlace(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<LONG> Edges(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

bool Enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }

// The program's windows at 96 dpi, which Wine under a virtual X server has.
class Win32WindowTest : public testing::Test {
protected:
  TWin32MainWindow& Form() { return FWindows.Form1; }
  void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }
  // A click on the upper (+1) or lower (-1) half of the arrows.
  void ClickArrow(int direction) {
    RECT arrows{};
    GetClientRect(Form().UpDown1.Handle(), &arrows);
    const LPARAM point = MAKELPARAM(arrows.right / 2, direction > 0 ? arrows.bottom / 4 : arrows.bottom * 3 / 4);
    SendMessageW(Form().UpDown1.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(Form().UpDown1.Handle(), WM_LBUTTONUP, 0, point);
  }
  void TypeInterval(const std::wstring& characters) {
    SendMessageW(Form().Edit2.Handle(), EM_SETSEL, 0, -1);
    Type(Form().Edit2.Handle(), characters);
  }

  ShownWin32Windows FWindows;
};

TEST_F(Win32WindowTest, ControlsStartInTheirPlacesWithTheTimerOffAndTheServerNameSelected) {
  EXPECT_EQ(TextOf(Form().Handle()), L"Quorvel");
  RECT client{};
  GetClientRect(Form().Handle(), &client);
  EXPECT_EQ(Edges(client), (std::vector<LONG>{0, 0, 441, 315}));
  EXPECT_EQ(Edges(ClientPlace(Form().Edit1.Handle())), (std::vector<LONG>{142, 32, 171, 21}));
  EXPECT_EQ(Edges(ClientPlace(Form().Button1.Handle())), (std::vector<LONG>{142, 104, 171, 65}));
  EXPECT_EQ(Edges(ClientPlace(Form().Panel1.Handle())), (std::vector<LONG>{0, 274, 441, 41}));
  EXPECT_EQ(TextOf(Form().Label3.Handle()), L"NTP Server:");
  EXPECT_EQ(TextOf(Form().Edit1.Handle()), L"time.cloudflare.com");
  EXPECT_EQ(TextOf(Form().Label1.Handle()), L"Sync Interval:");
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"5000");
  EXPECT_EQ(TextOf(Form().Label2.Handle()), L"ms");
  EXPECT_EQ(TextOf(Form().Button1.Handle()), L"Sync");
  EXPECT_EQ(TextOf(Form().Panel1.Handle()), L"");
  EXPECT_FALSE(Enabled(Form().Edit2.Handle()));
  EXPECT_FALSE(Enabled(Form().UpDown1.Handle()));
  EXPECT_EQ(SendMessageW(Form().CheckBox1.Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(Form().Timer1.Active());
  wchar_t about[16] = {};
  GetMenuStringW(GetMenu(Form().Handle()), Form().About1.Id(), about, 16, MF_BYCOMMAND);
  EXPECT_STREQ(about, L"About");
  EXPECT_EQ(GetFocus(), Form().Edit1.Handle());
  DWORD start = 1;
  DWORD end = 0;
  SendMessageW(Form().Edit1.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 19u);
}

TEST_F(Win32WindowTest, TabVisitsServerSyncIntervalWhenEnabledAndCheckBox) {
  const auto round = [this] {
    std::vector<HWND> visited{Form().Edit1.Handle()};
    for (int i = 0; i < 4; ++i) visited.push_back(GetNextDlgTabItem(Form().Handle(), visited.back(), FALSE));
    return visited;
  };
  EXPECT_EQ(round(), (std::vector<HWND>{Form().Edit1.Handle(), Form().Button1.Handle(), Form().CheckBox1.Handle(),
                                        Form().Edit1.Handle(), Form().Button1.Handle()}));
  Click(Form().CheckBox1.Handle());
  EXPECT_EQ(round(), (std::vector<HWND>{Form().Edit1.Handle(), Form().Button1.Handle(), Form().Edit2.Handle(),
                                        Form().CheckBox1.Handle(), Form().Edit1.Handle()}));
}

TEST_F(Win32WindowTest, ResizingKeepsTheStatusAlongTheBottom) {
  RECT frame{};
  GetWindowRect(Form().Handle(), &frame);
  SetWindowPos(Form().Handle(), nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 50,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(Edges(ClientPlace(Form().Panel1.Handle())), (std::vector<LONG>{0, 324, 541, 41}));
  EXPECT_EQ(Edges(ClientPlace(Form().Edit1.Handle())), (std::vector<LONG>{142, 32, 171, 21}));
}

std::wstring AccessibleName(HWND control) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&accessible))))
    return L"";
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring result = SUCCEEDED(accessible->get_accName(self, &name)) && name != nullptr ? name : L"";
  SysFreeString(name);
  accessible->Release();
  return result;
}

// A field's label comes just before it, so screen readers name the field by it. (The
// names given to the check box and the arrows are annotations, which Wine doesn't keep.)
TEST_F(Win32WindowTest, FieldsAreNamedByTheirLabels) {
  EXPECT_EQ(AccessibleName(Form().Edit1.Handle()), L"NTP Server:");
  EXPECT_EQ(AccessibleName(Form().Edit2.Handle()), L"Sync Interval:");
}

// The whole sync from a click: the clock call reaches this program's SetSystemTime,
// which records it; the status line and its tooltip show the outcome.
TEST(Win32SyncTest, ClickSyncsWithTheServerAndShowsTheOutcome) {
  const FakeNtpServer server([](const TIdBytes& request) {
    const NtpTimestamp ahead = NtpNow(5s);
    return std::vector<FakeDatagram>{{NtpReply(request, ahead, ahead)}};
  });
  ShownWin32Windows windows(server.Port());
  TWin32MainWindow& form = windows.Form1;
  SetWindowTextW(form.Edit1.Handle(), L"127.0.0.1");
  WindowsClockInterceptor::Reset();

  SendMessageW(form.Button1.Handle(), BM_CLICK, 0, 0);

  EXPECT_EQ(TextOf(form.Panel1.Handle()), L"Sync time successfully!");
  EXPECT_EQ(server.Requests(), 2);
  ASSERT_EQ(WindowsClockInterceptor::Calls().size(), 1u);
  EXPECT_FALSE(WindowsClockInterceptor::Calls()[0].Local);
  wchar_t tip[256] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = form.Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(form.Panel1.Handle());
  tool.lpszText = tip;
  SendMessageW(form.Panel1.Tooltip(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
  EXPECT_NE(std::wstring(tip).find(L"127.0.0.1 (127.0.0.1): stratum 1"), std::wstring::npos);
  EXPECT_NE(std::wstring(tip).find(L"clock set, hardware clock follows"), std::wstring::npos);
}

TEST_F(Win32WindowTest, NameThatDoesNotResolveShowsTheSocketErrorInAMessageBox) {
  SetWindowTextW(Form().Edit1.Handle(), std::wstring(UnresolvableHost.begin(), UnresolvableHost.end()).c_str());
  ModalWatcher watcher;
  Click(Form().Button1.Handle());
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].ClassName, L"#32770");
  EXPECT_EQ(watcher.Seen[0].Title, L"quorvel_win32_tests");
  EXPECT_EQ(watcher.Seen[0].Text, L"Socket Error # 11001\r\nHost not found.");
  EXPECT_EQ(TextOf(Form().Panel1.Handle()), L"Start to sync time");
}

TEST_F(Win32WindowTest, IntervalIsTypedFilteredSteppedAndRefusedWithItsErrorBox) {
  Click(Form().CheckBox1.Handle());
  EXPECT_TRUE(Enabled(Form().Edit2.Handle()));
  EXPECT_TRUE(Form().Timer1.Active());

  TypeInterval(L"7a0-0 0");
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"7000");
  EXPECT_EQ(Form().Form().Timer1.Interval(), 7000);

  ClickArrow(+1);
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"8000");
  PressKey(Form().Edit2.Handle(), VK_UP, 0);
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"9000");
  ClickArrow(-1);
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"8000");
  EXPECT_EQ(Form().Form().Timer1.Interval(), 8000);

  ModalWatcher watcher;
  TypeInterval(L"\b");
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, L"'' is not a valid integer value.");
  EXPECT_FALSE(Form().Timer1.Active());
  // The Enter that closes the box comes back to the field as a release alone: not the field's.
  SendMessageW(Form().Edit2.Handle(), WM_KEYUP, VK_RETURN, 1 | (1LL << 30) | (1LL << 31));
  EXPECT_EQ(watcher.Seen.size(), 1u);
}

TEST_F(Win32WindowTest, LeavingAFieldThatIsNoNumberKeepsTheFocusThereWithItsTextSelected) {
  Click(Form().CheckBox1.Handle());
  SetFocus(Form().Edit2.Handle());
  SetWindowTextW(Form().Edit2.Handle(), L"12x");  // as pasted: the key filter never saw it
  HWND focusDuringBox = nullptr;
  DWORD selectedEnd = 0;
  ModalWatcher watcher([&](HWND) {
    focusDuringBox = GetFocus();
    DWORD start = 0;
    SendMessageW(Form().Edit2.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&selectedEnd));
  });

  SetFocus(GetNextDlgTabItem(Form().Handle(), Form().Edit2.Handle(), FALSE));  // Tab
  PumpUntil([&] { return !watcher.Seen.empty(); }, 2000);

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, L"'12x' is not a valid integer value.");
  EXPECT_EQ(selectedEnd, 3u);
  EXPECT_EQ(GetFocus(), Form().Edit2.Handle());
  EXPECT_FALSE(Form().Timer1.Active());
}

std::wstring VersionResource() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
  std::vector<unsigned char> record(size);
  GetFileVersionInfoW(path, 0, size, record.data());
  wchar_t* value = nullptr;
  UINT length = 0;
  VerQueryValueW(record.data(), L"\\StringFileInfo\\040904E4\\FileVersion", reinterpret_cast<void**>(&value), &length);
  return value != nullptr ? value : L"";
}

TEST_F(Win32WindowTest, AboutMenuItemShowsTheAboutWindowWithTheProductsTextsAndVersion) {
  TWin32AboutWindow& about = FWindows.frmAbout;
  std::vector<std::wstring> shown;
  RECT client{};
  bool ownerEnabled = true;
  ModalWatcher watcher([&](HWND) {
    for (HWND label : {about.lblProductName.Handle(), about.lblVersion.Handle(), about.lblCopyright.Handle(),
                       about.lblAbout.Handle(), about.lblSupport.Handle(), about.lblEmail.Handle()})
      shown.push_back(TextOf(label));
    GetClientRect(about.Handle(), &client);
    ownerEnabled = Enabled(Form().Handle());
  });

  SendMessageW(Form().Handle(), WM_COMMAND, MAKEWPARAM(Form().About1.Id(), 0), 0);

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Title, L"About");
  const std::vector<std::wstring> expected{L"Quorvel",
                                           L"Version: " + VersionResource(),
                                           L"Copyright (C) 2026 The Quorvel developers",
                                           L"<a>About: https://quorvel.example.org/</a>",
                                           L"<a>Support: https://quorvel.example.org/support</a>",
                                           L"<a>support@quorvel.example.org</a>"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(shown[1], L"Version: 13.8.0.0");
  EXPECT_EQ(Edges(client), (std::vector<LONG>{0, 0, 351, 314}));
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(Enabled(Form().Handle()));

  shown.clear();
  SendMessageW(Form().Handle(), WM_COMMAND, MAKEWPARAM(Form().About1.Id(), 0), 0);
  EXPECT_EQ(shown, expected);
}

// Asks an address where nothing answers: a close request during the run leaves the
// window shown until the run has ended; then it closes.
TEST_F(Win32WindowTest, CloseDuringARunWaitsForItsEndWithTheWindowShown) {
  SetWindowTextW(Form().Edit1.Handle(), L"127.0.0.99");
  Form().Form().IdSNTP1.SetReceiveTimeout(300);
  static bool shownAfterClose = false;
  static HWND window = nullptr;
  window = Form().Handle();
  SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    SendMessageW(window, WM_CLOSE, 0, 0);
    shownAfterClose = IsWindow(window) && IsWindowVisible(window);
  });

  Click(Form().Button1.Handle());

  EXPECT_TRUE(shownAfterClose);
  EXPECT_TRUE(Form().Form().closingFlag);
  EXPECT_EQ(TextOf(Form().Panel1.Handle()), L"Sync time fail!");
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
}

}  // namespace

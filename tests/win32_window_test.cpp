#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FakeNtpServer.h"
#include "FakeSockets.h"
#include "NtsTestSupport.h"
#include "TestSupport.h"
#include "WindowsClockInterceptor.h"
#include "Win32TestSupport.h"
#include "sntp/os/IdUtf16.h"
#include "ui/Unit1Design.h"
#include "ui/UnitConst.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/Settings.h"
#include "ui/win32/Tooltip.h"

namespace {

using namespace std::chrono_literals;

RECT ClientPlace(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<LONG> Edges(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

std::vector<LONG> Edges(const TDesignPlace& place, int dpi) { return Edges(ScaledRect(place, dpi)); }

bool Enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }

// The height its font gives a control's text (negative: the characters' height).
LONG FontHeight(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

// Whether a label is as wide as its caption in its own font.
bool FitsItsCaption(HWND label, const std::wstring& caption) {
  RECT area{};
  GetClientRect(label, &area);
  return TextWidth(label, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), caption) <= area.right;
}

// The address a sync asks where nothing answers, and a short wait for it.
void AimAtSilence(TWin32MainWindow& form) {
  SetWindowTextW(form.Edit1.Handle(), L"127.0.0.99");
  form.Form().IdSNTP1.SetReceiveTimeout(50);
}

// The program's windows at the density of the display they run on: 96 dpi, or 144 in
// the run with Wine's LogPixels at 144.
class Win32WindowTest : public testing::Test {
protected:
  TWin32MainWindow& Form() { return FWindows.Form1; }
  int Dpi() { return DpiOf(Form().Handle()); }
  int Scale(int designPixels) { return Scaled(designPixels, Dpi()); }
  // The upper (+1) or lower (-1) half of the arrows.
  POINT Arrow(int direction) {
    RECT arrows{};
    GetClientRect(Form().UpDown1.Handle(), &arrows);
    return {arrows.right / 2, direction > 0 ? arrows.bottom / 4 : arrows.bottom * 3 / 4};
  }
  void TypeInterval(const std::wstring& characters) {
    SetFocus(Form().Edit2.Handle());
    SendMessageW(Form().Edit2.Handle(), EM_SETSEL, 0, -1);
    PostText(characters);
  }
  int ArrowsPosition() { return static_cast<int>(SendMessageW(Form().UpDown1.Handle(), UDM_GETPOS32, 0, 0)); }

  ShownWin32Windows FWindows;
};

// The run at 144 dpi must be one: Wine reads the density from its prefix at start.
TEST_F(Win32WindowTest, RunsAtTheDensityItWasStartedFor) {
  const char* expected = std::getenv("QUORVEL_EXPECTED_DPI");
  EXPECT_EQ(Dpi(), expected != nullptr ? std::atoi(expected) : DesignDpi);
}

TEST_F(Win32WindowTest, ControlsStartInTheirPlacesWithTheTimerOffAndTheServerNameSelected) {
  EXPECT_EQ(TextOf(Form().Handle()), L"Quorvel");
  RECT client{};
  GetClientRect(Form().Handle(), &client);
  EXPECT_EQ(Edges(client), (std::vector<LONG>{0, 0, Scale(441), Scale(315)}));
  EXPECT_EQ(Edges(ClientPlace(Form().Edit1.Handle())), Edges(Form1Design::Edit1, Dpi()));
  EXPECT_EQ(Edges(ClientPlace(Form().Button1.Handle())), Edges(Form1Design::Button1, Dpi()));
  EXPECT_EQ(Edges(ClientPlace(Form().Panel1.Handle())), Edges(TDesignPlace{0, 274, 441, 41}, Dpi()));
  EXPECT_EQ(TextOf(Form().Label3.Handle()), L"NTP Server:");
  EXPECT_EQ(TextOf(Form().Edit1.Handle()),
            L"nts://time.cloudflare.com nts://any.time.nl nts://nts.netnod.se nts://ptbtime1.ptb.de");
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
  // Enter and Escape give IDOK and IDCANCEL: no id of the window may be one of them.
  for (const UINT_PTR id : {static_cast<UINT_PTR>(Form().About1.Id()), Form().Timer1.Id()}) {
    EXPECT_NE(id, static_cast<UINT_PTR>(IDOK));
    EXPECT_NE(id, static_cast<UINT_PTR>(IDCANCEL));
  }
  EXPECT_EQ(GetFocus(), Form().Edit1.Handle());
  DWORD start = 1;
  DWORD end = 0;
  SendMessageW(Form().Edit1.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, TextOf(Form().Edit1.Handle()).size());
}

// Tab, through the loop, visits the controls in the design's order and selects a
// field's whole text as it enters it.
TEST_F(Win32WindowTest, TabVisitsServerSyncIntervalWhenEnabledAndCheckBoxSelectingTheFieldsText) {
  const auto round = [this] {
    SetFocus(Form().Edit1.Handle());
    std::vector<HWND> visited{GetFocus()};
    for (int i = 0; i < 4; ++i) {
      PostKey(VK_TAB);
      visited.push_back(GetFocus());
    }
    return visited;
  };
  EXPECT_EQ(round(), (std::vector<HWND>{Form().Edit1.Handle(), Form().Button1.Handle(), Form().CheckBox1.Handle(),
                                        Form().Edit1.Handle(), Form().Button1.Handle()}));
  PostClick(Form().CheckBox1.Handle());
  EXPECT_EQ(round(), (std::vector<HWND>{Form().Edit1.Handle(), Form().Button1.Handle(), Form().Edit2.Handle(),
                                        Form().CheckBox1.Handle(), Form().Edit1.Handle()}));
  SetFocus(Form().Button1.Handle());
  PostKey(VK_TAB);
  DWORD start = 1;
  DWORD end = 0;
  SendMessageW(Form().Edit2.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(GetFocus(), Form().Edit2.Handle());
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 4u);
}

TEST_F(Win32WindowTest, ResizingKeepsTheStatusAlongTheBottom) {
  RECT frame{};
  GetWindowRect(Form().Handle(), &frame);
  SetWindowPos(Form().Handle(), nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 50,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT client{};
  GetClientRect(Form().Handle(), &client);
  EXPECT_EQ(client.right, Scale(441) + 100);
  const std::vector<LONG> panel = Edges(ClientPlace(Form().Panel1.Handle()));
  EXPECT_NEAR(panel[1] + panel[3], client.bottom, 1);
  EXPECT_NEAR(panel[2], client.right, 1);
  EXPECT_EQ(Edges(ClientPlace(Form().Edit1.Handle())), Edges(Form1Design::Edit1, Dpi()));
}

// Keys as typed, through the loop, against an address where nothing answers: Enter
// and Space press the Sync button when it has the focus; Enter anywhere else, and
// Escape everywhere, run nothing and open nothing.
struct DialogKeyCase {
  const char* Name;
  int Tabs;  // from the server field: 1 reaches Sync, 2 the interval, 3 the check box
  WORD Key;
  const wchar_t* Status;
  friend void PrintTo(const DialogKeyCase& c, std::ostream* os) { *os << c.Name; }
};

class Win32DialogKeyTest : public Win32WindowTest, public testing::WithParamInterface<DialogKeyCase> {};

TEST_P(Win32DialogKeyTest, OnlyEnterAndSpaceOnTheFocusedSyncButtonSync) {
  AimAtSilence(Form());
  PostClick(Form().CheckBox1.Handle());
  SetFocus(Form().Edit1.Handle());
  for (int i = 0; i < GetParam().Tabs; ++i) PostKey(VK_TAB);
  ModalWatcher watcher;
  PostKey(GetParam().Key);
  PumpUntil([&] { return TextOf(Form().Panel1.Handle()) == GetParam().Status; }, 2000);
  EXPECT_EQ(TextOf(Form().Panel1.Handle()), GetParam().Status);
  EXPECT_TRUE(watcher.Seen.empty()) << "a window opened";
  EXPECT_TRUE(IsWindowVisible(Form().Handle()));
}

INSTANTIATE_TEST_SUITE_P(Keys, Win32DialogKeyTest,
                         testing::Values(DialogKeyCase{"EnterInTheServerField", 0, VK_RETURN, L""},
                                         DialogKeyCase{"EscapeInTheServerField", 0, VK_ESCAPE, L""},
                                         DialogKeyCase{"EnterInTheIntervalField", 2, VK_RETURN, L""},
                                         DialogKeyCase{"EnterOnTheCheckBox", 3, VK_RETURN, L""},
                                         DialogKeyCase{"EnterOnSync", 1, VK_RETURN, L"Sync time fail!"},
                                         DialogKeyCase{"SpaceOnSync", 1, VK_SPACE, L"Sync time fail!"},
                                         DialogKeyCase{"EscapeOnSync", 1, VK_ESCAPE, L""}),
                         [](const testing::TestParamInfo<DialogKeyCase>& info) {
                           return std::string(info.param.Name);
                         });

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

// What a control's tooltip shows.
std::wstring TooltipText(TWin32MainWindow& form, HWND tooltip, HWND control) {
  std::wstring tip(4096, L'\0');
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = form.Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = tip.data();
  SendMessageW(tooltip, TTM_GETTEXTW, static_cast<WPARAM>(tip.size()), reinterpret_cast<LPARAM>(&tool));
  tip.resize(std::wcslen(tip.c_str()));
  return tip;
}

// The status line's tooltip: the record's line of the last sync.
std::wstring StatusTooltip(TWin32MainWindow& form) {
  return TooltipText(form, form.Panel1.Tooltip(), form.Panel1.Handle());
}

// What the user typed and ticked comes back at the next start, from the registry
// (HKCU\Software\Quorvel); a value kept as another type than text gives the design's.
TEST(Win32SettingsTest, TheNextStartHasWhatWasTypedAndTicked) {
  {
    ShownWin32Windows first;
    SetWindowTextW(first.Form1.Edit1.Handle(), L"nts://a.example nts://b.example");
    PostClick(first.Form1.CheckBox1.Handle());
    SetWindowTextW(first.Form1.Edit2.Handle(), L"7000");
  }
  {
    ShownWin32Windows next;
    EXPECT_EQ(TextOf(next.Form1.Edit1.Handle()), L"nts://a.example nts://b.example");
    EXPECT_EQ(TextOf(next.Form1.Edit2.Handle()), L"7000");
    EXPECT_EQ(SendMessageW(next.Form1.CheckBox1.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(next.Form1.Form().Timer1.Ticking());
    EXPECT_EQ(next.Form1.Form().Timer1.Interval(), 7000);
  }
  const DWORD number = 7000;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, L"interval", REG_DWORD, &number, sizeof number),
            ERROR_SUCCESS);
  ShownWin32Windows damaged;
  EXPECT_EQ(TextOf(damaged.Form1.Edit2.Handle()), L"5000");
}

// A control's tooltip window is made with its first hint that says something: an empty
// one (an empty server field) makes none; one emptied later shows nothing.
TEST_F(Win32WindowTest, AnEmptyHintMakesNoTooltip) {
  TWin32Tooltip tooltip;
  tooltip.Attach(Form().Handle(), Form().Label4.Handle());
  tooltip.SetHint("");
  EXPECT_EQ(tooltip.Handle(), nullptr);
  tooltip.SetHint("a hint");
  ASSERT_NE(tooltip.Handle(), nullptr);
  EXPECT_EQ(TooltipText(Form(), tooltip.Handle(), Form().Label4.Handle()), L"a hint");
  tooltip.SetHint("");
  EXPECT_EQ(TooltipText(Form(), tooltip.Handle(), Form().Label4.Handle()), L"");
}

// The server field scrolls; its tooltip shows the whole text, a server a line, and
// follows the text as it changes.
TEST_F(Win32WindowTest, ServerFieldsTooltipShowsEveryServerOfItsText) {
  SetWindowTextW(Form().Edit1.Handle(), L"a.example, nts://b.example:4461  c.example");
  PumpMessages();
  EXPECT_EQ(TooltipText(Form(), Form().Edit1.Tooltip(), Form().Edit1.Handle()),
            L"a.example\nnts://b.example:4461\nc.example");
}

// The whole sync from a click: the clock call reaches this program's SetSystemTime,
// which records it; the status line and its tooltip show the outcome.
TEST(Win32SyncTest, ClickSyncsWithTheServerAndShowsTheOutcome) {
  const FakeNtpServer server(AnswerAhead(5s));
  ShownWin32Windows windows(server.Port());
  TWin32MainWindow& form = windows.Form1;
  SetWindowTextW(form.Edit1.Handle(), L"127.0.0.1");
  WindowsClockInterceptor::Reset();

  PostClick(form.Button1.Handle());

  EXPECT_EQ(TextOf(form.Panel1.Handle()), L"Sync time successfully!");
  EXPECT_EQ(server.Requests(), 2);
  ASSERT_EQ(WindowsClockInterceptor::Calls().size(), 1u);
  EXPECT_FALSE(WindowsClockInterceptor::Calls()[0].Local);
  const std::wstring tip = StatusTooltip(form);
  EXPECT_NE(tip.find(L"127.0.0.1 (127.0.0.1): stratum 1"), std::wstring::npos);
  EXPECT_NE(tip.find(L"clock set, hardware clock follows"), std::wstring::npos);
  // The line above the status says when and by how much, and who gave the time.
  const std::wstring last = TextOf(form.Label4.Handle());
  EXPECT_EQ(last.rfind(L"Last sync ", 0), 0u) << last;
  // The change, to the millisecond the conversions and Wine's timing may lose.
  const std::size_t change = last.find(L": clock set +");
  ASSERT_NE(change, std::wstring::npos) << last;
  EXPECT_NEAR(std::wcstod(last.c_str() + change + 13, nullptr), 5.0, 0.005) << last;
  EXPECT_NE(last.find(L" s; 127.0.0.1, plain SNTP, not authenticated"), std::wstring::npos) << last;

  // The next sync's own line replaces the tooltip; the try that set nothing takes the
  // line, and the last sync that brought a time stays in the line's tooltip.
  AimAtSilence(form);
  PostClick(form.Button1.Handle());
  EXPECT_TRUE(PumpUntil([&] { return TextOf(form.Panel1.Handle()) == L"Sync time fail!"; }));
  EXPECT_EQ(StatusTooltip(form), L"127.0.0.99 (127.0.0.99): no reply within the time-out");
  const std::wstring tried = TextOf(form.Label4.Handle());
  EXPECT_EQ(tried.rfind(L"Last try ", 0), 0u) << tried;
  EXPECT_EQ(tried.substr(tried.size() - std::wstring(L": not set: no server answered").size()),
            L": not set: no server answered");
  EXPECT_EQ(TooltipText(form, form.Label4.Tooltip(), form.Label4.Handle()), last + L"\n" + tried);
}

// Windows tells every top-level window that the clock was set: the window's own step is
// no move, another program's is said in the line above the status.
TEST(Win32SyncTest, TimeChangeOfAnotherProgramIsSaidAndTheWindowsOwnIsNot) {
  ShiftedRealClock clock(-5000ms);
  const FakeNtpServer server(AnswerAhead(0s));
  ShownWin32Windows windows(server.Port());
  TWin32MainWindow& form = windows.Form1;
  SetWindowTextW(form.Edit1.Handle(), L"127.0.0.1");
  PostClick(form.Button1.Handle());
  ASSERT_TRUE(PumpUntil([&] { return TextOf(form.Panel1.Handle()) == L"Sync time successfully!"; }));
  PostMessageW(form.Handle(), WM_TIMECHANGE, 0, 0);
  PumpMessages();
  const std::wstring synced = TextOf(form.Label4.Handle());
  EXPECT_EQ(synced.rfind(L"Last sync ", 0), 0u) << synced;

  clock.Move(-3214ms);
  PostMessageW(form.Handle(), WM_TIMECHANGE, 0, 0);
  PumpMessages();
  const std::wstring moved = TextOf(form.Label4.Handle());
  EXPECT_EQ(moved.rfind(L"the clock was moved by another program at ", 0), 0u) << moved;
  const std::size_t seconds = moved.rfind(L": ");
  ASSERT_NE(seconds, std::wstring::npos);
  EXPECT_NEAR(std::wcstod(moved.c_str() + seconds + 2, nullptr), -3.214, 0.02) << moved;
}

// The menu item shows the History window over the main window: the plot, and the same
// figures as a list a screen reader reads.
TEST(Win32SyncTest, HistoryMenuItemShowsThePlotAndItsFiguresAsAList) {
  ShiftedRealClock clock(-5000ms);
  const FakeNtpServer server(AnswerAhead(0s));
  ShownWin32Windows windows(server.Port());
  TWin32MainWindow& form = windows.Form1;
  TWin32HistoryWindow& history = windows.frmHistory;
  SetWindowTextW(form.Edit1.Handle(), L"127.0.0.1");
  PostClick(form.Button1.Handle());
  ASSERT_TRUE(PumpUntil([&] { return TextOf(form.Panel1.Handle()) == L"Sync time successfully!"; }));

  std::vector<std::wstring> items;
  bool plotShown = false;
  ModalWatcher watcher([&](HWND) {
    const LRESULT count = SendMessageW(history.Figures.Handle(), LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring item(static_cast<std::size_t>(SendMessageW(history.Figures.Handle(), LB_GETTEXTLEN, i, 0)), L'\0');
      SendMessageW(history.Figures.Handle(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
      items.push_back(item);
    }
    plotShown = IsWindowVisible(history.Plot.Handle()) != FALSE;
  });
  PostMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(form.History1.Id(), 0), 0);
  PumpMessages();

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Title, L"History");
  EXPECT_TRUE(plotShown);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_NE(items[0].find(L" 127.0.0.1: offset +"), std::wstring::npos) << items[0];
  EXPECT_NE(items[1].find(L" clock set +"), std::wstring::npos) << items[1];
  // The list's label comes just before it, which names it for screen readers on Windows
  // (Wine's accessibility names no list box, nor keeps the plot's annotated name).
  EXPECT_EQ(GetWindow(history.Figures.Handle(), GW_HWNDPREV), history.FiguresLabel.Handle());
  EXPECT_EQ(TextOf(history.FiguresLabel.Handle()), L"The syncs of this run:");
}

// Windows tells every top-level window of a resume (PBT_APMRESUMEAUTOMATIC, and
// PBT_APMRESUMESUSPEND when a user caused it). With the automatic sync on at an
// interval of an hour, the two give one sync within three seconds, through the
// program's own loop; with the automatic sync off, none.
TEST(Win32WakeTest, ResumeSyncsAtOnceWhileTheAutomaticSyncIsOn) {
  const FakeNtpServer server(AnswerAhead(0s));
  ShownWin32Windows windows(server.Port());
  TWin32MainWindow& form = windows.Form1;
  SetWindowTextW(form.Edit1.Handle(), L"127.0.0.1");
  WindowsClockInterceptor::Reset();
  const auto requested = [&] { return server.Requests() > 0; };
  const auto resume = [&] {
    PostMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    PostMessageW(form.Handle(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
  };

  resume();
  EXPECT_FALSE(PumpUntil(requested, 3000)) << "a resume synced with the automatic sync off";

  PostClick(form.CheckBox1.Handle());
  SetFocus(form.Edit2.Handle());
  SendMessageW(form.Edit2.Handle(), EM_SETSEL, 0, -1);
  PostText(L"3600000");
  ASSERT_TRUE(PumpUntil([&] { return form.Form().Timer1.Interval() == 3600000; }));
  const auto resumed = std::chrono::steady_clock::now();
  resume();

  ASSERT_TRUE(PumpUntil(requested, 3000)) << "no sync within 3 s of the resume";
  // The network has two seconds to settle first.
  EXPECT_GE(std::chrono::steady_clock::now() - resumed, std::chrono::seconds(2));
  const int oneSync = server.Requests();
  PumpUntil([] { return false; }, 2500);
  EXPECT_EQ(server.Requests(), oneSync) << "the two messages of one resume synced twice";
}

struct Win32ListCase {
  const char* Name;
  std::vector<std::string> Servers;  // the run's NTS servers by name; "silent" takes connections and says nothing
  const wchar_t* Status;
  const wchar_t* Said;  // what the record's line (set) or the box (failed) holds
  friend void PrintTo(const Win32ListCase& c, std::ostream* os) { *os << c.Name; }
};

struct Win32DefaultTextCase {
  const char* Name;
  std::chrono::milliseconds ClockWrongBy;  // this computer's clock, from the true time
  // The question the sync asks, answered Yes; empty when none may come.
  std::wstring Asked = {};
  friend void PrintTo(const Win32DefaultTextCase& c, std::ostream* os) { *os << c.Name; }
};

class Win32DefaultTextTest : public testing::TestWithParam<Win32DefaultTextCase> {};

// A click on Sync with the window's text as it starts, through the window's own loop,
// against chronyd servers that the tests' resolver gives the four names (on Linux's
// side of Wine), each with a certificate for its name: the time of all four,
// authenticated, sets the clock; far off, at the user's word.
TEST_P(Win32DefaultTextTest, FirstClickOnTheDefaultSetsTheAgreedAuthenticatedTime) {
  const Win32DefaultTextCase& c = GetParam();
  const std::optional<TNtsServerPlace> place = RunningNtsServer();
  if (!place) REQUIRE_TEST_SERVERS("the run's NTS servers");
  const std::optional<TDefaultTextServers> servers = RunningDefaultTextServers(*place);
  ASSERT_TRUE(servers) << "the servers of the default text did not start";
  if (std::getenv("QUORVEL_TEST_ADDRESSES") == nullptr)
    GTEST_SKIP() << "runs where the tests' resolver gives the default text's names, as `make test-windows` does";
  const ScopedTrust trust(place->Dir + "/ca.pem");
  ShiftedRealClock clock(c.ClockWrongBy);
  ShownWin32Windows windows;
  TWin32MainWindow& form = windows.Form1;
  ModalWatcher watcher([](HWND box) { PostClick(GetDlgItem(box, IDYES)); });

  PostClick(form.Button1.Handle());

  EXPECT_TRUE(PumpUntil([&] { return TextOf(form.Panel1.Handle()) == L"Sync time successfully!"; }, 10000))
      << TextOf(form.Panel1.Handle());
  const std::wstring tip = StatusTooltip(form);
  EXPECT_EQ(tip.rfind(Utf16(Form1Design::DefaultServer) + L": 4 of 4 servers agree: ", 0), 0u) << tip;
  for (const auto& [name, address] : servers->Addresses)
    EXPECT_NE(tip.find(Utf16("nts://" + name + " (" + address + "): stratum 10")), std::wstring::npos) << tip;
  EXPECT_NE(tip.find(L"authenticated by NTS (certificate CN=ptbtime1.ptb.de, trust anchor Quorvel Test CA)"), std::wstring::npos) << tip;
  if (c.Asked.empty()) {
    EXPECT_TRUE(watcher.Seen.empty());
  } else {
    ASSERT_EQ(watcher.Seen.size(), 1u);
    EXPECT_EQ(watcher.Seen[0].Text.rfind(c.Asked, 0), 0u) << watcher.Seen[0].Text;
  }
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_LT(std::chrono::abs(clock.Settings[0].Error()), 100ms) << clock.Settings[0].Error().count();
}

INSTANTIATE_TEST_SUITE_P(Clocks, Win32DefaultTextTest,
                         testing::Values(Win32DefaultTextCase{"fiveSecondsBehind", -5s},
                                         Win32DefaultTextCase{"fourHundredDaysAhead", std::chrono::days(400),
                                                              L"This computer's clock is 400 days ahead."}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Web servers typed in the field, where NTP is blocked, through the window's own loop:
// the three honest ones outvote the one 5 s ahead, and the record names each one's
// Date over HTTPS.
TEST(Win32WebServerTest, WebServersTypedInTheFieldSetTheTimeTheyAgreeOn) {
  const std::optional<TNtsServerPlace> place = RunningNtsServer();
  if (!place) REQUIRE_TEST_SERVERS("the run's web servers");
  const std::map<std::string, TWebServerPorts> ports = RunningWebServers(*place);
  if (ports.size() < 9) REQUIRE_TEST_SERVERS("the run's web servers");
  const ScopedTrust trust(place->Dir + "/ca.pem");
  const std::wstring text = Utf16(WebServerText(ports, {"web-1", "web-ahead", "web-2", "web-3"}));
  ShiftedRealClock clock(std::chrono::seconds(2));
  ShownWin32Windows windows;
  TWin32MainWindow& form = windows.Form1;
  SetWindowTextW(form.Edit1.Handle(), text.c_str());
  ModalWatcher watcher;

  PostClick(form.Button1.Handle());

  EXPECT_TRUE(PumpUntil([&] { return TextOf(form.Panel1.Handle()) == L"Sync time successfully!"; }, 10000))
      << TextOf(form.Panel1.Handle());
  EXPECT_TRUE(watcher.Seen.empty());
  const std::wstring tip = StatusTooltip(form);
  EXPECT_NE(tip.find(L"3 of 4 servers agree"), std::wstring::npos) << tip;
  EXPECT_NE(tip.find(Utf16(WebServerText(ports, {"web-ahead"}) +
                           " (127.0.0.1): the server's Date clock over HTTPS, offset +")),
            std::wstring::npos)
      << tip;
  EXPECT_NE(tip.find(L"authenticated by TLS (certificate CN=localhost, trust anchor Quorvel Test CA), outvoted"), std::wstring::npos) << tip;
  ASSERT_EQ(clock.Settings.size(), 1u);
  EXPECT_LE(std::abs(clock.Settings[0].Error().count()), 35);
}

// A network that lets no NTS through, as a click meets it through the window's own
// loop: every key exchange refused, the box says so and how to have plain time, then
// what each server said.
TEST(Win32UnreachedTest, ClickWhereNoNtsServerCanBeReachedSaysSoInTheBox) {
  std::wstring text;
  for (int i = 0; i < 2; ++i)
    text += (text.empty() ? L"" : L" ") + Utf16("nts://127.0.0.1:" + std::to_string(ClosedTcpPort()));
  ShownWin32Windows windows;
  TWin32MainWindow& form = windows.Form1;
  SetWindowTextW(form.Edit1.Handle(), text.c_str());
  ModalWatcher watcher;

  PostClick(form.Button1.Handle());

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text.rfind(L"No NTS server could be reached: this network may block NTS (TCP port 4460).", 0),
            0u)
      << watcher.Seen[0].Text;
  EXPECT_EQ(TextOf(form.Panel1.Handle()), L"Sync time fail!");
}

class Win32ListTest : public testing::TestWithParam<Win32ListCase> {};

// A list of NTS servers typed in the field and synced by a click, through the window's
// own loop: the status line, the record's line in the tooltip, and the box that says
// who said what when no majority agrees.
TEST_P(Win32ListTest, ListTypedInTheFieldSyncsOnlyByTheMajority) {
  const Win32ListCase& c = GetParam();
  const std::optional<TNtsServerPlace> place = RunningNtsServer();
  if (!place) REQUIRE_TEST_SERVERS("the run's NTS servers");
  std::map<std::string, std::uint16_t> ports = RunningNtsServers(*place);
  if (ports.size() < 10) REQUIRE_TEST_SERVERS("the run's NTS servers for lists");
  const ScopedTrust trust(place->Dir + "/ca.pem");
  const TFakeSocket silent = ListenTcp();
  ports["silent"] = LocalPort(silent);
  std::wstring list;
  for (const std::string& name : c.Servers)
    list += (list.empty() ? L"" : L" ") + Utf16("nts://localhost:" + std::to_string(ports.at(name)));
  ShiftedRealClock clock(-5s);
  ShownWin32Windows windows;
  TWin32MainWindow& form = windows.Form1;
  form.Form().IdSNTP1.SetKeyExchangeTimeout(1500);
  SetWindowTextW(form.Edit1.Handle(), list.c_str());
  ModalWatcher watcher;

  PostClick(form.Button1.Handle());

  EXPECT_TRUE(PumpUntil([&] { return TextOf(form.Panel1.Handle()) == c.Status; }, 10000)) << TextOf(form.Panel1.Handle());
  const std::wstring tip = StatusTooltip(form);
  EXPECT_EQ(tip.rfind(list + L": ", 0), 0u) << tip;
  if (std::wstring(c.Status) == L"Sync time fail!") {
    ASSERT_EQ(watcher.Seen.size(), 1u);
    EXPECT_EQ(watcher.Seen[0].Text.rfind(c.Said, 0), 0u) << watcher.Seen[0].Text;
    EXPECT_TRUE(clock.Settings.empty());
  } else {
    EXPECT_TRUE(watcher.Seen.empty());
    EXPECT_NE(tip.find(c.Said), std::wstring::npos) << tip;
    EXPECT_EQ(clock.Settings.size(), 1u);
  }
  CloseSocket(silent);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, Win32ListTest,
    testing::Values(Win32ListCase{"liarOutvoted", {"honest-1", "liar-1", "honest-2"}, L"Sync time successfully!",
                                  L", authenticated by NTS (certificate CN=localhost, trust anchor Quorvel Test CA), outvoted; "},
                    Win32ListCase{"noMajority", {"honest-1", "liar-1", "silent"}, L"Sync time fail!",
                                  L"1 of 3 servers agree; a time is set when 2 do: nts://localhost:"}),
    [](const testing::TestParamInfo<Win32ListCase>& info) { return std::string(info.param.Name); });

struct Win32QuestionCase {
  const char* Name;
  std::vector<WORD> Keys;  // pressed in the question, which opens with the focus on No
  bool Yes;                // then a click on Yes
  friend void PrintTo(const Win32QuestionCase& c, std::ostream* os) { *os << c.Name; }
};

class Win32StepQuestionTest : public testing::TestWithParam<Win32QuestionCase> {};

// A server years ahead, through the window's own loop and the box's: a click opens the
// question over the window with No focused, so Enter alone and Escape say no; a click
// on Yes says yes.
TEST_P(Win32StepQuestionTest, KeysInTheQuestionDecideTheChange) {
  const Win32QuestionCase& c = GetParam();
  const FakeNtpServer server(AnswerAhead(std::chrono::years(5)));
  ShiftedRealClock clock(0s);
  ShownWin32Windows windows(server.Port());
  TWin32MainWindow& form = windows.Form1;
  SetWindowTextW(form.Edit1.Handle(), L"127.0.0.1");
  bool noFocused = false;
  HWND owner = nullptr;
  ModalWatcher watcher([&](HWND box) {
    noFocused = GetFocus() == GetDlgItem(box, IDNO);
    owner = GetWindow(box, GW_OWNER);
    for (const WORD key : c.Keys) PostKey(key);
    if (c.Yes) PostClick(GetDlgItem(box, IDYES));
  });

  PostClick(form.Button1.Handle());

  EXPECT_TRUE(PumpUntil([&] { return TextOf(form.Panel1.Handle()) != L"Start to sync time"; }))
      << TextOf(form.Panel1.Handle());
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text.rfind(L"This computer's clock is 5 years behind.", 0), 0u) << watcher.Seen[0].Text;
  EXPECT_EQ(watcher.Seen[0].Title, L"quorvel_win32_tests");
  EXPECT_TRUE(noFocused);
  EXPECT_EQ(owner, form.Handle());
  EXPECT_EQ(TextOf(form.Panel1.Handle()), c.Yes ? L"Sync time successfully!" : L"Sync time fail!");
  EXPECT_EQ(clock.Settings.size(), c.Yes ? 1u : 0u);
  EXPECT_NE(StatusTooltip(form).find(c.Yes ? L"clock set at the user's word" : L"not made: the user said no"),
            std::wstring::npos)
      << StatusTooltip(form);
}

INSTANTIATE_TEST_SUITE_P(Keys, Win32StepQuestionTest,
                         testing::Values(Win32QuestionCase{"enter", {VK_RETURN}, false},
                                         Win32QuestionCase{"escape", {VK_ESCAPE}, false},
                                         Win32QuestionCase{"clickOnYes", {}, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Win32WindowTest, NameThatDoesNotResolveShowsTheSocketErrorInAMessageBox) {
  SetWindowTextW(Form().Edit1.Handle(), std::wstring(UnresolvableHost.begin(), UnresolvableHost.end()).c_str());
  HWND owner = nullptr;
  ModalWatcher watcher([&](HWND box) { owner = GetWindow(box, GW_OWNER); });
  PostClick(Form().Button1.Handle());
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].ClassName, L"#32770");
  EXPECT_EQ(watcher.Seen[0].Title, L"quorvel_win32_tests");
  EXPECT_EQ(watcher.Seen[0].Text, L"Socket Error # 11001\r\nHost not found.");
  EXPECT_EQ(owner, Form().Handle());
  EXPECT_EQ(TextOf(Form().Panel1.Handle()), L"Start to sync time");
}

// A real tick of the timer, at the interval typed in the field.
TEST_F(Win32WindowTest, TicksOfTheTimerSyncAtTheTypedInterval) {
  AimAtSilence(Form());
  PostClick(Form().CheckBox1.Handle());
  TypeInterval(L"100");
  EXPECT_EQ(Form().Form().Timer1.Interval(), 100);
  EXPECT_TRUE(PumpUntil([&] { return TextOf(Form().Panel1.Handle()) == L"Sync time fail!"; }, 5000));
  PostClick(Form().CheckBox1.Handle());
  EXPECT_FALSE(Form().Timer1.Active());
  EXPECT_FALSE(Enabled(Form().Edit2.Handle()));
  EXPECT_FALSE(Enabled(Form().UpDown1.Handle()));
}

TEST_F(Win32WindowTest, IntervalIsTypedFilteredSteppedAndRefusedWithItsErrorBox) {
  PostClick(Form().CheckBox1.Handle());
  EXPECT_TRUE(Enabled(Form().Edit2.Handle()));
  EXPECT_TRUE(Form().Timer1.Active());

  TypeInterval(L"7a0-0 0");
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"7000");
  EXPECT_EQ(Form().Form().Timer1.Interval(), 7000);

  PostClick(Form().UpDown1.Handle(), Arrow(+1));
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"8000");
  PostKey(VK_UP);
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"9000");
  PostClick(Form().UpDown1.Handle(), Arrow(-1));
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"8000");
  EXPECT_EQ(Form().Form().Timer1.Interval(), 8000);

  // The box is closed as users close it: with Enter, pressed in the box.
  ModalWatcher watcher([](HWND box) {
    PostMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
    PumpMessages();
  });
  TypeInterval(L"\b");
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, L"'' is not a valid integer value.");
  EXPECT_FALSE(Form().Timer1.Active());
  // That Enter is released in the field: not the field's, or the box would open again.
  PostMessageW(Form().Edit2.Handle(), WM_KEYUP, VK_RETURN, 1 | (1LL << 30) | (1LL << 31));
  PumpMessages();
  EXPECT_EQ(watcher.Seen.size(), 1u);
  // Enter pressed and released in the field re-arms, and shows the box again.
  PostKey(VK_RETURN);
  EXPECT_EQ(watcher.Seen.size(), 2u);
}

// A character an input method commits passes the filter as a typed one does.
TEST_F(Win32WindowTest, CharactersFromAnInputMethodAreFilteredToo) {
  PostClick(Form().CheckBox1.Handle());
  SetFocus(Form().Edit2.Handle());
  SendMessageW(Form().Edit2.Handle(), EM_SETSEL, 4, 4);
  for (const wchar_t character : std::wstring(L"1a\x0663-2"))
    PostMessageW(Form().Edit2.Handle(), WM_IME_CHAR, character, 1);
  PumpMessages();
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"500012");
}

// Releases re-arm whatever took the press: the Tab that moved the focus into the field
// and an arrow key after its step. A re-arm of text that is no number shows it.
TEST_F(Win32WindowTest, ReleasesOfArrowKeysAndOfTheTabThatEnteredTheFieldRearm) {
  PostClick(Form().CheckBox1.Handle());
  SetFocus(Form().Button1.Handle());
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(VK_TAB, 0)) << 16;
  PostMessageW(Form().Button1.Handle(), WM_KEYDOWN, VK_TAB, scan | 1);
  PumpMessages();
  ASSERT_EQ(GetFocus(), Form().Edit2.Handle());
  SetWindowTextW(Form().Edit2.Handle(), L"8x");  // as pasted
  ModalWatcher watcher;
  PostMessageW(Form().Edit2.Handle(), WM_KEYUP, VK_TAB, scan | 1 | (1LL << 30) | (1LL << 31));
  PumpMessages();
  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, L"'8x' is not a valid integer value.");
}

// The arrows' own range is the interval's, and their position the field's number after
// every change, so that what assistive technology reads of them is the interval.
// Greyed, they step nothing.
TEST_F(Win32WindowTest, ArrowsHoldTheIntervalsRangeAndStandAtTheFieldsNumber) {
  int low = 0;
  int high = 0;
  SendMessageW(Form().UpDown1.Handle(), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
               reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 999999999);
  EXPECT_EQ(ArrowsPosition(), 5000);

  PostClick(Form().UpDown1.Handle(), Arrow(+1));
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"5000");

  PostClick(Form().CheckBox1.Handle());
  TypeInterval(L"7000");
  EXPECT_EQ(ArrowsPosition(), 7000);
  PostClick(Form().UpDown1.Handle(), Arrow(+1));
  EXPECT_EQ(ArrowsPosition(), 8000);
  PostKey(VK_DOWN);
  EXPECT_EQ(ArrowsPosition(), 7000);
  SetWindowTextW(Form().Edit2.Handle(), L"2000000000");  // as pasted
  EXPECT_EQ(ArrowsPosition(), 999999999);
  // At the bound the arrows ask, and the step changes nothing.
  PostClick(Form().UpDown1.Handle(), Arrow(+1));
  EXPECT_EQ(TextOf(Form().Edit2.Handle()), L"2000000000");
}

TEST_F(Win32WindowTest, LeavingAFieldThatIsNoNumberKeepsTheFocusThereWithItsTextSelected) {
  PostClick(Form().CheckBox1.Handle());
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

  // The key's release would land in the box; only its press moves the focus.
  PostMessageW(Form().Edit2.Handle(), WM_KEYDOWN, VK_TAB, 1);
  PumpUntil([&] { return !watcher.Seen.empty(); }, 2000);

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(watcher.Seen[0].Text, L"'12x' is not a valid integer value.");
  EXPECT_EQ(selectedEnd, 3u);
  EXPECT_EQ(GetFocus(), Form().Edit2.Handle());
  EXPECT_FALSE(Form().Timer1.Active());
}

// Windows asks to end the session, the window consents, and the end is cancelled: the
// window works on, and the run that was under way doesn't close it when it ends.
TEST_F(Win32WindowTest, CancelledSessionEndLeavesTheWindowWorking) {
  AimAtSilence(Form());
  Form().Form().IdSNTP1.SetReceiveTimeout(300);
  const HWND window = Form().Handle();
  LRESULT consent = FALSE;
  RunLater(100, [&] {
    consent = SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  });

  PostClick(Form().Button1.Handle());
  EXPECT_TRUE(PumpUntil([&] { return TextOf(Form().Panel1.Handle()) == L"Sync time fail!"; }));
  PumpUntil([] { return false; }, 200);

  EXPECT_EQ(consent, TRUE);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_FALSE(Form().Form().closingFlag);
  Form().Form().IdSNTP1.SetReceiveTimeout(50);
  PostClick(Form().Button1.Handle());
  EXPECT_TRUE(PumpUntil([&] { return TextOf(Form().Panel1.Handle()) == L"Sync time fail!"; }));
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

std::vector<HWND> AboutLabels(TWin32AboutWindow& about) {
  return {about.lblProductName.Handle(), about.lblVersion.Handle(), about.lblCopyright.Handle(),
          about.lblAbout.Handle(),       about.lblSupport.Handle(), about.lblEmail.Handle()};
}

void OpenAbout(TWin32MainWindow& form) {
  PostMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(form.About1.Id(), 0), 0);
  PumpMessages();
}

TEST_F(Win32WindowTest, AboutMenuItemShowsTheAboutWindowWithTheProductsTextsAndVersion) {
  TWin32AboutWindow& about = FWindows.frmAbout;
  std::vector<std::wstring> shown;
  RECT client{};
  bool ownerEnabled = true;
  ModalWatcher watcher([&](HWND) {
    for (HWND label : AboutLabels(about)) shown.push_back(TextOf(label));
    GetClientRect(about.Handle(), &client);
    ownerEnabled = Enabled(Form().Handle());
  });

  OpenAbout(Form());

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
  EXPECT_EQ(Edges(client), (std::vector<LONG>{0, 0, Scale(351), Scale(314)}));
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(Enabled(Form().Handle()));

  shown.clear();
  OpenAbout(Form());
  EXPECT_EQ(shown, expected);
}

// Each show places the About window at the centre of its owner, wherever that is then.
TEST_F(Win32WindowTest, EveryShowCentresAboutOverItsOwner) {
  const auto centre = [](HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return POINT{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
  };
  std::vector<LONG> offsets;
  ModalWatcher watcher([&](HWND about) {
    const POINT shown = centre(about);
    const POINT owner = centre(Form().Handle());
    offsets.push_back(std::abs(shown.x - owner.x) + std::abs(shown.y - owner.y));
  });
  OpenAbout(Form());
  RECT frame{};
  GetWindowRect(Form().Handle(), &frame);
  SetWindowPos(Form().Handle(), nullptr, frame.left + 37, frame.top + 23, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  OpenAbout(Form());
  EXPECT_EQ(offsets.size(), 2u);
  for (const LONG offset : offsets) EXPECT_LE(offset, 2);
}

// Every show of the program's runs FormShow; only the first places the window, which
// then stays where the user put it.
TEST_F(Win32WindowTest, ShowingAgainRunsFormShowAndLeavesTheWindowWhereItWas) {
  SetWindowPos(Form().Handle(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SendMessageW(Form().CheckBox1.Handle(), BM_SETCHECK, BST_CHECKED, 0);  // without a click: no handler ran
  EXPECT_FALSE(Enabled(Form().Edit2.Handle()));
  ShowWindow(Form().Handle(), SW_HIDE);
  Form().Show();
  EXPECT_TRUE(Enabled(Form().Edit2.Handle()));
  RECT frame{};
  GetWindowRect(Form().Handle(), &frame);
  EXPECT_EQ((std::vector<LONG>{frame.left, frame.top}), (std::vector<LONG>{10, 20}));
}

// Links open through the application object's openers, here the test's: the three
// links and the product name open their addresses, the version and copyright nothing.
TEST_F(Win32WindowTest, AboutLinksOpenTheirAddressesAndTheOtherLabelsNothing) {
  std::vector<std::wstring> opened;
  auto& application = static_cast<TWin32Application&>(Application());
  const TLinkOpeners real = application.LinkOpeners;
  application.LinkOpeners = {[&](const std::wstring& url) {
                               opened.push_back(url);
                               return true;
                             },
                             [](const std::wstring&) { ADD_FAILURE() << "opened from the elevated program"; }};
  TWin32AboutWindow& about = FWindows.frmAbout;
  ModalWatcher watcher([&](HWND) {
    for (HWND label : AboutLabels(about)) PostClick(label);
  });
  OpenAbout(Form());
  application.LinkOpeners = real;

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(opened, (std::vector<std::wstring>{L"https://quorvel.example.org/", L"https://quorvel.example.org/",
                                               L"https://quorvel.example.org/support",
                                               L"mailto:support@quorvel.example.org?subject=Quorvel"}));
}

// Where no desktop shell runs to open a link unelevated, it is opened from the program
// itself, and the record says so.
TEST(Win32LinkTest, OpensThroughTheDesktopShellOrSaysWhyNot) {
  struct Case {
    bool DesktopShell;
    TLinkWay Way;
    bool Recorded;
  };
  for (const Case c : {Case{true, TLinkWay::DesktopShell, false}, Case{false, TLinkWay::ThisProcess, true}}) {
    std::vector<std::wstring> fromThisProcess;
    auto& application = static_cast<TWin32Application&>(Application());
    const TLinkOpeners real = application.LinkOpeners;
    application.LinkOpeners = {[&](const std::wstring&) { return c.DesktopShell; },
                               [&](const std::wstring& url) { fromThisProcess.push_back(url); }};
    testing::internal::CaptureStderr();
    application.OpenURL("https://quorvel.example.org/");
    const std::string record = testing::internal::GetCapturedStderr();
    application.LinkOpeners = real;

    EXPECT_EQ(fromThisProcess.size(), c.Way == TLinkWay::ThisProcess ? 1u : 0u);
    EXPECT_EQ(record.find("opened https://quorvel.example.org/ with this program's rights") != std::string::npos,
              c.Recorded)
        << record;
  }
}

TEST_F(Win32WindowTest, EscapeClosesAboutAndEnterDoesNot) {
  TWin32AboutWindow& about = FWindows.frmAbout;
  bool shownAfterEnter = false;
  bool shownAfterEscape = true;
  const ExpectModals expected;
  RunLater(50, [&] {
    PostKey(VK_RETURN);
    shownAfterEnter = IsWindowVisible(about.Handle()) != FALSE;
    PostKey(VK_ESCAPE);
    shownAfterEscape = IsWindowVisible(about.Handle()) != FALSE;
    if (shownAfterEscape) SendMessageW(about.Handle(), WM_CLOSE, 0, 0);
  });
  OpenAbout(Form());
  EXPECT_TRUE(shownAfterEnter);
  EXPECT_FALSE(shownAfterEscape);
  EXPECT_TRUE(Enabled(Form().Handle()));
}

// A tick that falls while About is open runs its sync inside About's loop; Escape
// hides the window and gives the main window back at once, while that sync goes on.
TEST_F(Win32WindowTest, AboutClosesAtOnceWhileASyncRunsInside) {
  AimAtSilence(Form());
  Form().Form().IdSNTP1.SetReceiveTimeout(1000);
  PostClick(Form().CheckBox1.Handle());
  TypeInterval(L"50");
  TWin32AboutWindow& about = FWindows.frmAbout;
  bool syncRan = false;
  bool shownAfterEscape = true;
  bool ownerEnabled = false;
  bool syncStillRunning = false;
  const ExpectModals expected;
  RunLater(300, [&] {
    syncRan = TextOf(Form().Panel1.Handle()) == L"Start to sync time";
    SetFocus(about.Handle());
    PostKey(VK_ESCAPE);
    shownAfterEscape = IsWindowVisible(about.Handle()) != FALSE;
    ownerEnabled = Enabled(Form().Handle());
    syncStillRunning = TextOf(Form().Panel1.Handle()) == L"Start to sync time";
  });
  OpenAbout(Form());
  PostClick(Form().CheckBox1.Handle());
  EXPECT_TRUE(syncRan);
  EXPECT_FALSE(shownAfterEscape);
  EXPECT_TRUE(ownerEnabled);
  EXPECT_TRUE(syncStillRunning);
}

// Where Windows suggests a window goes on a monitor of 1.5 times the density: moved
// onto it, and larger.
RECT SuggestedOnDenserMonitor(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  const LONG left = frame.left + 37;
  const LONG top = frame.top + 23;
  return {left, top, left + MulDiv(frame.right - frame.left, 3, 2), top + MulDiv(frame.bottom - frame.top, 3, 2)};
}

// Moved to a monitor of another density, each window takes the density Windows gives
// and the place it suggests: its frame exactly there, every control at its design place
// scaled, its font scaled, every label as wide as its caption.
TEST_F(Win32WindowTest, MainWindowLaysItselfOutAgainForAMonitorOfAnotherDensity) {
  const int dpi = Dpi() * 3 / 2;
  RECT suggested = SuggestedOnDenserMonitor(Form().Handle());
  SendMessageW(Form().Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

  RECT frame{};
  GetWindowRect(Form().Handle(), &frame);
  EXPECT_EQ(Edges(frame), Edges(suggested));
  for (const auto& [control, place] : {std::pair{Form().Edit1.Handle(), Form1Design::Edit1},
                                       std::pair{Form().Button1.Handle(), Form1Design::Button1},
                                       std::pair{Form().Edit2.Handle(), Form1Design::Edit2},
                                       std::pair{Form().UpDown1.Handle(), Form1Design::UpDown1},
                                       std::pair{Form().CheckBox1.Handle(), Form1Design::CheckBox1}})
    EXPECT_EQ(Edges(ClientPlace(control)), Edges(place, dpi));
  for (HWND control : {Form().Label3.Handle(), Form().Edit1.Handle(), Form().Button1.Handle(),
                       Form().Label1.Handle(), Form().Edit2.Handle(), Form().Label2.Handle(),
                       Form().Panel1.Handle()})
    EXPECT_EQ(FontHeight(control), -Scaled(Form1Design::FontPixels, dpi));
  for (const auto& [label, place] : {std::pair{Form().Label3.Handle(), Form1Design::Label3},
                                     std::pair{Form().Label1.Handle(), Form1Design::Label1},
                                     std::pair{Form().Label2.Handle(), Form1Design::Label2}}) {
    const RECT shown = ClientPlace(label);
    const RECT designed = ScaledRect(place, dpi);
    EXPECT_EQ((std::vector<LONG>{shown.left, shown.top, shown.bottom}),
              (std::vector<LONG>{designed.left, designed.top, designed.bottom}));
    EXPECT_GE(shown.right, designed.right);
    EXPECT_TRUE(FitsItsCaption(label, TextOf(label))) << Utf8(TextOf(label));
  }
  RECT client{};
  GetClientRect(Form().Handle(), &client);
  const RECT panel = ClientPlace(Form().Panel1.Handle());
  EXPECT_NEAR(panel.bottom, client.bottom, 1);
  EXPECT_NEAR(panel.bottom - panel.top, Scaled(Form1Design::Panel1Height, dpi), 1);
}

TEST_F(Win32WindowTest, AboutWindowLaysItselfOutAgainForAMonitorOfAnotherDensity) {
  TWin32AboutWindow& about = FWindows.frmAbout;
  const int dpi = Dpi() * 3 / 2;
  std::vector<LONG> fontHeights;
  std::vector<bool> fitting;
  std::vector<LONG> widths;
  std::vector<LONG> suggestedEdges;
  std::vector<LONG> frameEdges;
  ModalWatcher watcher([&](HWND window) {
    RECT suggested = SuggestedOnDenserMonitor(window);
    suggestedEdges = Edges(suggested);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RECT frame{};
    GetWindowRect(window, &frame);
    frameEdges = Edges(frame);
    const std::vector<std::wstring> captions{about.lblProductName.ShownText(), about.lblVersion.ShownText(),
                                             about.lblCopyright.ShownText(), about.lblAbout.ShownText(),
                                             about.lblSupport.ShownText(),  about.lblEmail.ShownText()};
    const std::vector<HWND> labels = AboutLabels(about);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      fontHeights.push_back(FontHeight(labels[i]));
      fitting.push_back(FitsItsCaption(labels[i], captions[i]));
      widths.push_back(Edges(ClientPlace(labels[i]))[2]);
    }
  });
  OpenAbout(Form());

  ASSERT_EQ(watcher.Seen.size(), 1u);
  EXPECT_EQ(frameEdges, suggestedEdges);
  const LONG title = -Scaled(AboutDesign::TitlePixels, dpi);
  const LONG text = -Scaled(AboutDesign::TextPixels, dpi);
  EXPECT_EQ(fontHeights, (std::vector<LONG>{title, title, text, text, text, text}));
  EXPECT_EQ(fitting, std::vector<bool>(6, true));
  EXPECT_EQ(widths[0], Scaled(AboutDesign::ClientWidth, dpi));
  EXPECT_EQ(widths[2], Scaled(AboutDesign::ClientWidth, dpi));
}

// Asks an address where nothing answers: a close request during the run leaves the
// window shown until the run has ended, which its record line shows; then it closes.
TEST_F(Win32WindowTest, CloseDuringARunWaitsForItsEndWithTheWindowShown) {
  SetWindowTextW(Form().Edit1.Handle(), L"127.0.0.99");
  Form().Form().IdSNTP1.SetReceiveTimeout(300);
  const HWND window = Form().Handle();
  bool shownAfterClose = false;
  RunLater(100, [&] {
    SendMessageW(window, WM_CLOSE, 0, 0);
    shownAfterClose = IsWindow(window) && IsWindowVisible(window);
  });

  testing::internal::CaptureStderr();
  PostClick(Form().Button1.Handle());
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
  const std::string record = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(shownAfterClose);
  EXPECT_TRUE(Form().Form().closingFlag);
  EXPECT_NE(record.find("127.0.0.99 (127.0.0.99): no reply within the time-out"), std::string::npos) << record;
}

}  // namespace

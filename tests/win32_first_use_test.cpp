// What only a later action needs is loaded at that action, and works there. The
// window run starts this suite in a process of its own, so that what these tests see
// loaded is what the program's own start-up loaded.

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <string>
#include <vector>

#include "FakeNtpServer.h"
#include "TestSupport.h"
#include "WindowsClockInterceptor.h"
#include "Win32TestSupport.h"

namespace {

using namespace std::chrono_literals;

bool Loaded(const wchar_t* library) { return GetModuleHandleW(library) != nullptr; }

// Whether part of the area is drawn in the logo's blue (the window's grey is not).
bool ShowsTheLogo(HWND window, const RECT& area) {
  const HDC context = GetDC(window);
  bool blue = false;
  for (int y = area.top; y < area.bottom && !blue; y += 4)
    for (int x = area.left; x < area.right && !blue; x += 4) {
      const COLORREF pixel = GetPixel(context, x, y);
      blue = pixel != CLR_INVALID && GetBValue(pixel) > GetRValue(pixel) + 80;
    }
  ReleaseDC(window, context);
  return blue;
}

// One walk through the first uses, in the order a user may meet them; each library
// must be absent until its action and present after it, and the action must work.
TEST(Win32FirstUseTest, EachLibraryLoadsAtTheFirstActionThatNeedsIt) {
  const FakeNtpServer server(AnswerAhead(5s));
  ShownWin32Windows windows(server.Port());
  TWin32MainWindow& form = windows.Form1;
  for (const wchar_t* library : {L"gdiplus.dll", L"oleacc.dll", L"shell32.dll", L"oleaut32.dll"})
    EXPECT_FALSE(Loaded(library)) << "loaded before its first use: " << std::wstring(library).c_str();

  {
    SCOPED_TRACE("the first About draws the logo");
    bool logo = false;
    ModalWatcher watcher([&](HWND about) {
      UpdateWindow(about);
      RECT client{};
      GetClientRect(about, &client);
      client.bottom /= 2;  // the picture fills the upper part
      logo = ShowsTheLogo(about, client);
    });
    PostMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(form.About1.Id(), 0), 0);
    PumpMessages();
    ASSERT_EQ(watcher.Seen.size(), 1u);
    EXPECT_TRUE(logo);
    EXPECT_TRUE(Loaded(L"gdiplus.dll"));
  }
  {
    SCOPED_TRACE("assistive technology's first question gets the annotations made");
    EXPECT_FALSE(Loaded(L"oleacc.dll"));
    SendMessageW(form.CheckBox1.Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    EXPECT_TRUE(Loaded(L"oleacc.dll"));
  }
  {
    SCOPED_TRACE("the first sync writes its record line, and the status says it set the clock");
    SetWindowTextW(form.Edit1.Handle(), L"127.0.0.1");
    WindowsClockInterceptor::Reset();
    testing::internal::CaptureStderr();
    PostClick(form.Button1.Handle());
    const std::string record = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TextOf(form.Panel1.Handle()), L"Sync time successfully!");
    EXPECT_EQ(WindowsClockInterceptor::Calls().size(), 1u);
    EXPECT_NE(record.find("quorvel: 127.0.0.1"), std::string::npos) << record;
  }
  {
    SCOPED_TRACE("the first link from this process reaches the shell");
    // A file that isn't there: nothing starts, and a box the shell may show to say so
    // is closed.
    const ModalWatcher watcher;
    auto& application = static_cast<TWin32Application&>(Application());
    application.LinkOpeners.FromThisProcess(L"Z:\\nonexistent\\quorvel-first-link.none");
    EXPECT_TRUE(Loaded(L"shell32.dll"));
  }
}

// A file of a system library's name beside the program, as anyone who can write to
// its folder may leave one: the library loaded at the first use is the system's.
// The window run starts this suite alone, from a folder where such a file waits
// (decoy/gdiplus.dll of the build); the process sets no default search path, as on
// a system without one.
TEST(Win32DecoyLibraryTest, DelayLoadedLibraryComesFromTheSystemFolder) {
  std::wstring program(MAX_PATH, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
  const std::wstring folder = program.substr(0, program.rfind(L'\\') + 1);
  if (GetFileAttributesW((folder + L"gdiplus.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "runs from a folder with a decoy library, as make test-windows starts it";
  ShownWin32Windows windows;
  ASSERT_FALSE(Loaded(L"gdiplus.dll"));
  const ModalWatcher watcher;
  PostMessageW(windows.Form1.Handle(), WM_COMMAND, MAKEWPARAM(windows.Form1.About1.Id(), 0), 0);
  PumpMessages();

  std::wstring library(MAX_PATH, L'\0');
  library.resize(GetModuleFileNameW(GetModuleHandleW(L"gdiplus.dll"), library.data(), MAX_PATH));
  std::wstring system(MAX_PATH, L'\0');
  system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
  EXPECT_EQ(CompareStringOrdinal(library.c_str(), -1, (system + L"\\gdiplus.dll").c_str(), -1, TRUE), CSTR_EQUAL)
      << std::string(library.begin(), library.end());
}

}  // namespace

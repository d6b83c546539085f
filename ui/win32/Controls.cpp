#include "ui/win32/Controls.h"

#include <imm.h>

#include "sntp/os/IdUtf16.h"
#include "ui/ErrorBox.h"
#include "ui/Interval.h"
#include "ui/Placement.h"
#include "ui/win32/Accessibility.h"
#include "ui/win32/Dpi.h"

namespace {

// Posted to an edit that lost the focus to another control of its window: by then the
// focus has moved, and the handler may take it back.
constexpr UINT ExitMessage = WM_APP + 1;

// The window property that leads from a child window to its control object.
constexpr wchar_t ControlProperty[] = L"Quorvel.Control";

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// SysLink reads "<", ">" and "&" as markup of its own.
std::wstring LinkMarkup(const std::wstring& caption) {
  std::wstring escaped;
  for (const wchar_t c : caption) {
    if (c == L'<')
      escaped += L"&lt;";
    else if (c == L'>')
      escaped += L"&gt;";
    else if (c == L'&')
      escaped += L"&amp;";
    else
      escaped += c;
  }
  return L"<a>" + escaped + L"</a>";
}

}  // namespace

TWin32Child::~TWin32Child() {
  if (FHandle != nullptr && IsWindow(FHandle)) RemovePropW(FHandle, ControlProperty);
}

TWin32Child* TWin32Child::Of(HWND handle) {
  return handle != nullptr ? static_cast<TWin32Child*>(GetPropW(handle, ControlProperty)) : nullptr;
}

void TWin32Child::Create(HWND parent, const wchar_t* windowClass, const std::wstring& text, DWORD style,
                         DWORD exStyle) {
  FHandle = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
  SetPropW(FHandle, ControlProperty, this);
}

std::wstring TWin32Child::ShownText() const { return WindowText(FHandle); }

void TWin32Child::Place(const TDesignPlace& place, int dpi, HFONT font) {
  const RECT rect = ScaledRect(place, dpi);
  const BOOL shown = IsWindowVisible(FHandle);
  SetWindowPos(FHandle, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE | (shown ? 0 : SWP_NOREDRAW | SWP_NOCOPYBITS));
  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font), shown);
}

int TextWidth(HWND control, HFONT font, const std::wstring& text) {
  const HDC context = GetDC(control);
  const HGDIOBJ previous = SelectObject(context, font);
  SIZE size{};
  GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(context, previous);
  ReleaseDC(control, context);
  return size.cx;
}

void TWin32Static::PlaceFitting(const TDesignPlace& place, int dpi, HFONT font) {
  // Where the system has no Tahoma, a caption may come out wider than the design's.
  const int captionWidth = MulDiv(TextWidth(FHandle, font, ShownText()), DesignDpi, dpi) + 1;
  Place({place.Left, place.Top, FittedLabelWidth(place.Width, captionWidth), place.Height}, dpi, font);
}

bool TWin32CheckBox::Checked() const { return SendMessageW(FHandle, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TWin32CheckBox::SetChecked(bool checked) {
  SendMessageW(FHandle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

TWin32Edit::~TWin32Edit() {
  if (FSubclassed) RemoveWindowSubclass(FHandle, Proc, 0);
}

void TWin32Edit::Subclass() { FSubclassed = SetWindowSubclass(FHandle, Proc, 0, reinterpret_cast<DWORD_PTR>(this)); }

std::string TWin32Edit::Text() const { return Utf8(WindowText(FHandle)); }

void TWin32Edit::SetText(const std::string& text) { SetWindowTextW(FHandle, Utf16(text).c_str()); }

void TWin32Edit::SetFocus() { ::SetFocus(FHandle); }

void TWin32Edit::SelectAll() { SendMessageW(FHandle, EM_SETSEL, 0, -1); }

void TWin32Edit::Command(WORD code) {
  if (code == EN_CHANGE && OnChange) Dispatch(OnChange);
}

LRESULT CALLBACK TWin32Edit::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* const edit = reinterpret_cast<TWin32Edit*>(data);
  if (edit == nullptr || edit->FHandle != window) return DefSubclassProc(window, message, wParam, lParam);
  return edit->HandleMessage(message, wParam, lParam);
}

LRESULT TWin32Edit::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: {
      // Enter is a key the field's handlers take, not the window's default button.
      const auto* pending = reinterpret_cast<const MSG*>(lParam);
      if (OnKeyPress && pending != nullptr && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN)
        return DefSubclassProc(FHandle, message, wParam, lParam) | DLGC_WANTMESSAGE;
      break;
    }
    case WM_KEYDOWN:
      if ((wParam == VK_UP || wParam == VK_DOWN) && FArrows != nullptr && FArrows->Enabled()) {
        FArrows->Step(wParam == VK_UP ? +1 : -1);
        return 0;
      }
      break;
    case WM_CHAR:
    case WM_IME_CHAR: {
      // Typed, or committed by an input method: each character passes the filter.
      if (!OnKeyPress) break;
      char32_t key = static_cast<char32_t>(wParam);
      Dispatch([this, &key] { OnKeyPress(key); });
      // Enter passes and changes nothing in a one-line field.
      if (key == 0 || key == U'\r') return 0;
      break;
    }
    case WM_KEYUP:
      if (OnKeyUp) {
        const auto key = static_cast<TKeyCode>(wParam);
        Dispatch([this, key] { OnKeyUp(key); });
      }
      break;
    case WM_IME_COMPOSITION:
      // The window's default turns the committed text into WM_IME_CHAR, which the filter
      // sees; the edit's own would insert it whole.
      if (OnKeyPress && (lParam & GCS_RESULTSTR) != 0) return DefWindowProcW(FHandle, message, wParam, lParam);
      break;
    case WM_KILLFOCUS: {
      // A switch to another window (an error box, another program) is no exit.
      const HWND next = reinterpret_cast<HWND>(wParam);
      if (OnExit && next != nullptr && GetAncestor(next, GA_ROOT) == GetAncestor(FHandle, GA_ROOT))
        PostMessageW(FHandle, ExitMessage, 0, 0);
      break;
    }
    case ExitMessage:
      if (OnExit) Dispatch(OnExit);
      return 0;
    default: break;
  }
  return DefSubclassProc(FHandle, message, wParam, lParam);
}

void TWin32UpDown::Bind(HWND buddy) {
  SendMessageW(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  SendMessageW(FHandle, UDM_SETRANGE32, IntervalMin, IntervalMax);
}

void TWin32UpDown::SetPosition(int position) { SendMessageW(FHandle, UDM_SETPOS32, 0, position); }

LRESULT TWin32UpDown::Notify(const NMHDR& header) {
  if (header.code != UDN_DELTAPOS) return 0;
  // Asked at the bounds too: whether a step changes anything is the handler's to say.
  const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
  if (change.iDelta != 0) Step(change.iDelta > 0 ? +1 : -1);
  return TRUE;  // the native position moves only when the handlers set it
}

void TWin32UpDown::Step(int direction) {
  if (OnStep) Dispatch([this, direction] { OnStep(direction); });
}

void TWin32Panel::AddTooltip(HWND owner) {
  FTooltip.Attach(owner, FHandle);
  MarkLiveRegion(FHandle);
}

void TWin32Panel::SetCaption(const std::string& caption) {
  SetWindowTextW(FHandle, Utf16(caption).c_str());
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TWin32Panel::SetHint(const std::string& hint) { FTooltip.SetHint(hint); }

void TWin32Panel::Announce() { AnnounceChange(FHandle); }

void TWin32Panel::DrawItem(const DRAWITEMSTRUCT& item) {
  RECT area = item.rcItem;
  FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(item.hDC, &area, BDR_RAISEDINNER, BF_RECT);
  const std::wstring caption = WindowText(FHandle);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
  DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &area,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TWin32Label::SetCaption(const std::string& caption) { SetWindowTextW(FHandle, Utf16(caption).c_str()); }

void TWin32Label::Command(WORD code) {
  if (code == STN_CLICKED && OnClick) Dispatch(OnClick);
}

void TWin32Link::SetCaption(const std::string& caption) {
  FCaption = Utf16(caption);
  SetWindowTextW(FHandle, LinkMarkup(FCaption).c_str());
}

LRESULT TWin32Link::Notify(const NMHDR& header) {
  if ((header.code == NM_CLICK || header.code == NM_RETURN) && OnClick) Dispatch(OnClick);
  return 0;
}

void TWin32MenuItem::Click() {
  if (OnClick) Dispatch(OnClick);
}

void TWin32TickSource::Start(int milliseconds) {
  FActive = SetTimer(FWindow, FId, static_cast<UINT>(milliseconds), nullptr) != 0;
}

void TWin32TickSource::Stop() {
  if (FActive) KillTimer(FWindow, FId);
  FActive = false;
}

void TWin32TickSource::Tick() {
  if (FActive && OnTick) Dispatch(OnTick);
}

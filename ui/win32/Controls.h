#pragma once
// The windows' controls over the native ones of common controls 6: each reports its
// events through Dispatch and holds no rule of its own. A control's parent window
// passes on what it hears of it (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM) to the control
// object, which it finds from the control's handle.

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ui/Controls.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1Design.h"
#include "ui/win32/Tooltip.h"

// A child window and its place in the design.
class TWin32Child {
public:
  TWin32Child() = default;
  virtual ~TWin32Child();
  TWin32Child(const TWin32Child&) = delete;
  TWin32Child& operator=(const TWin32Child&) = delete;

  HWND Handle() const { return FHandle; }
  // The control object of a child window made by Create; nullptr for any other. It is
  // a property of the window of its own, apart from what top-level windows keep.
  static TWin32Child* Of(HWND handle);

  void Create(HWND parent, const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle = 0);
  // Moves the control to `place` at `dpi` and gives it `font`.
  void Place(const TDesignPlace& place, int dpi, HFONT font);
  // The text the control shows: its window text, unless it shows it otherwise.
  virtual std::wstring ShownText() const;

  // What the parent passes on.
  virtual void Command(WORD) {}
  virtual LRESULT Notify(const NMHDR&) { return 0; }
  virtual void DrawItem(const DRAWITEMSTRUCT&) {}

protected:
  HWND FHandle = nullptr;
};

// A control of the handlers' interface over a native child window, enabled and greyed
// as the window is.
template <class Control>
class TWin32Control : public Control, public TWin32Child {
public:
  bool Enabled() const override { return IsWindowEnabled(FHandle) != FALSE; }
  void SetEnabled(bool enabled) override { EnableWindow(FHandle, enabled); }
};

// A button of any kind, which reports a click (BN_CLICKED).
template <class Control>
class TWin32Clickable : public TWin32Control<Control> {
public:
  void Command(WORD code) override {
    if (code == BN_CLICKED && this->OnClick) Dispatch(this->OnClick);
  }
};

// A label that only shows its caption, at least as wide as the caption in its font.
class TWin32Static : public TWin32Child {
public:
  void PlaceFitting(const TDesignPlace& place, int dpi, HFONT font);
};

// The width, in pixels, of a text in a control's font.
int TextWidth(HWND control, HFONT font, const std::wstring& text);

class TWin32Button : public TWin32Clickable<TButtonControl> {
public:
  bool Focused() const override { return GetFocus() == FHandle; }
};

class TWin32CheckBox : public TWin32Clickable<TCheckBoxControl> {
public:
  bool Checked() const override;
  void SetChecked(bool checked) override;
};

class TWin32UpDown;

// An edit whose keys pass the handlers first: a typed character (WM_CHAR), or one an
// input method commits (WM_IME_CHAR), may be discarded; the release of a key is
// reported; leaving the field for another control of its window is reported once the
// focus has moved. The Up and Down keys step its arrows.
class TWin32Edit : public TWin32Control<TEditControl> {
public:
  ~TWin32Edit() override;
  // Call once the window exists.
  void Subclass();
  void SetArrows(TWin32UpDown* arrows) { FArrows = arrows; }
  // Call once the window exists: the hint shows in a tooltip owned by `owner`.
  void AddTooltip(HWND owner) { FTooltip.Attach(owner, FHandle); }
  // Nothing before the first hint.
  HWND Tooltip() const { return FTooltip.Handle(); }

  std::string Text() const override;
  void SetText(const std::string& text) override;
  void SetFocus() override;
  void SelectAll() override;
  void SetHint(const std::string& hint) override { FTooltip.SetHint(hint); }
  void Command(WORD code) override;

private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  TWin32UpDown* FArrows = nullptr;
  bool FSubclassed = false;
  TWin32Tooltip FTooltip;
};

// Arrows that report steps and leave the number to the handler: the native control
// changes neither the field nor its own position, which the handlers set, over the
// interval's range.
class TWin32UpDown : public TWin32Control<TUpDownControl> {
public:
  // Call once the window exists.
  void Bind(HWND buddy);
  void SetPosition(int position) override;
  LRESULT Notify(const NMHDR& header) override;
  // A step, from an arrow or from the associated edit's Up and Down keys.
  void Step(int direction);
};

// The status line: its caption centred in a panel with a raised one-pixel bevel, its
// hint shown as a tooltip, its changes read out by screen readers.
class TWin32Panel : public TPanelControl, public TWin32Child {
public:
  // Call once the window exists: the status line becomes a live region, and its hint
  // shows in a tooltip owned by `owner`, made when the first hint comes.
  void AddTooltip(HWND owner);
  // Nothing before the first hint.
  HWND Tooltip() const { return FTooltip.Handle(); }
  void SetCaption(const std::string& caption) override;
  void SetHint(const std::string& hint) override;
  void Announce() override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;

private:
  TWin32Tooltip FTooltip;
};

// A label whose caption the handlers set, and which reports clicks. Its hint shows in a
// tooltip once AddTooltip has named the tooltip's owner (a static label made with
// SS_NOTIFY, which the pointer reaches).
class TWin32ClickLabel : public TLabelControl, public TWin32Child {
public:
  void AddTooltip(HWND owner) { FTooltip.Attach(owner, FHandle); }
  // Nothing before the first hint.
  HWND Tooltip() const { return FTooltip.Handle(); }
  void SetHint(const std::string& hint) override { FTooltip.SetHint(hint); }

private:
  TWin32Tooltip FTooltip;
};

// A static label; it reports clicks when made with SS_NOTIFY.
class TWin32Label : public TWin32ClickLabel {
public:
  void SetCaption(const std::string& caption) override;
  void Command(WORD code) override;
};

// A label drawn as a link (SysLink), which reports a click or Enter on it.
class TWin32Link : public TWin32ClickLabel {
public:
  void SetCaption(const std::string& caption) override;
  // The caption, without the link's markup.
  std::wstring ShownText() const override { return FCaption; }
  LRESULT Notify(const NMHDR& header) override;

private:
  std::wstring FCaption;
};

class TWin32MenuItem : public TMenuItemControl {
public:
  explicit TWin32MenuItem(WORD id) : FId(id) {}
  WORD Id() const { return FId; }
  void Click();

private:
  WORD FId;
};

// Ticks as WM_TIMER messages to a window.
class TWin32TickSource : public TTickSource {
public:
  explicit TWin32TickSource(UINT_PTR id) : FId(id) {}
  void SetWindow(HWND window) { FWindow = window; }
  UINT_PTR Id() const { return FId; }
  void Start(int milliseconds) override;
  void Stop() override;
  bool Active() const { return FActive; }
  void Tick();

private:
  HWND FWindow = nullptr;
  UINT_PTR FId;
  bool FActive = false;
};

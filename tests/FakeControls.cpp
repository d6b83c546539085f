#include "FakeControls.h"

#include "ui/ErrorBox.h"

namespace {

// A character as UTF-8.
std::string Utf8(char32_t key) {
  std::string text;
  if (key < 0x80) {
    text += static_cast<char>(key);
  } else if (key < 0x800) {
    text += static_cast<char>(0xC0 | key >> 6);
    text += static_cast<char>(0x80 | (key & 0x3F));
  } else if (key < 0x10000) {
    text += static_cast<char>(0xE0 | key >> 12);
    text += static_cast<char>(0x80 | (key >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (key & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | key >> 18);
    text += static_cast<char>(0x80 | (key >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (key >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (key & 0x3F));
  }
  return text;
}

constexpr char32_t Backspace = 8;
constexpr char32_t Enter = 13;

}  // namespace

FakeApplication::FakeApplication() { SetApplication(this); }

FakeApplication::~FakeApplication() { SetApplication(nullptr); }

void FakeApplication::ProcessMessages() {
  Turns.push_back(std::chrono::steady_clock::now());
  // Only what waits now: messages posted by these are the next turn's.
  std::deque<std::function<void()>> waiting;
  waiting.swap(FQueue);
  for (const std::function<void()>& message : waiting) message();
}

std::vector<TKeyCode> FakeApplication::ShowErrorBox(const std::string& title, const std::string& text) {
  if (!AllowErrorBoxes) ADD_FAILURE() << "an error box opened: " << text;
  Boxes.push_back({title, text});
  if (WhileBoxIsOpen) WhileBoxIsOpen();
  return KeysHeldFromTheBox;
}

bool FakeApplication::AskYesNo(const std::string& title, const std::string& text) {
  if (!Answer) ADD_FAILURE() << "a question opened: " << text;
  Questions.push_back({title, text});
  if (WhileBoxIsOpen) WhileBoxIsOpen();
  return Answer.value_or(false);
}

void FakeApplication::Post(std::function<void()> message) { FQueue.push_back(std::move(message)); }

void FakeButton::Click() {
  if (Enabled() && OnClick) Dispatch(OnClick);
}

void FakeCheckBox::Click() {
  if (!Enabled()) return;
  FChecked = !FChecked;
  if (OnClick) Dispatch(OnClick);
}

void FakeEdit::Type(const std::u32string& keys) {
  for (const char32_t typed : keys) {
    char32_t key = typed;
    if (OnKeyPress) Dispatch([this, &key] { OnKeyPress(key); });
    const std::string before = FText;
    if (key == Backspace) {
      if (FAllSelected)
        FText.clear();
      else if (!FText.empty())
        FText.pop_back();
    } else if (key != 0 && key != Enter) {
      if (FAllSelected) FText.clear();
      FText += Utf8(key);
    }
    if (key != 0) FAllSelected = false;
    if (FText != before) Changed();
    ReleaseKey(static_cast<TKeyCode>(typed));
  }
}

void FakeEdit::Changed() {
  if (OnChange) Dispatch(OnChange);
}

void FakeEdit::ReleaseKey(TKeyCode key) {
  if (OnKeyUp) Dispatch([this, key] { OnKeyUp(key); });
}

void FakeEdit::Leave() {
  if (OnExit) Dispatch(OnExit);
}

void FakeUpDown::Click(int direction) {
  if (Enabled() && OnStep) Dispatch([this, direction] { OnStep(direction); });
}

void FakeLabel::Click() {
  if (OnClick) Dispatch(OnClick);
}

void FakeMenuItem::Click() {
  if (OnClick) Dispatch(OnClick);
}

void FakeTickSource::Tick() {
  if (Running && OnTick) Dispatch(OnTick);
}

void FakeModalWindow::ShowModal() {
  ++Showings;
  Show();
  if (WhileShown) WhileShown();
}

FakeWindows::FakeWindows(std::uint16_t serverPort, FakeSettings* kept)
    : Form1(std::make_unique<TForm1>(TForm1Controls{Window, Edit1, CheckBox1, Edit2, UpDown1, Button1, Label4, Panel1,
                                                    Timer1, WakeTicks, About1, History1, Record,
                                                    kept ? *kept : Settings},
                                     serverPort)) {
  Form1->frmAbout = &About.Form;
  Form1->frmHistory = &History.Form;
  Window.Show();
}

#pragma once
// The main window's layout in Qt: every control of the design in its place, the
// status rows along the bottom edge, the menu; what the window does is TForm1's.

#include <QMainWindow>
#include <memory>

#include "ui/Controls.h"
#include "ui/Unit1.h"
#include "ui/Unit1Design.h"

class QLabel;
class TQtButton;
class TQtCheckBox;
class TQtClickLabel;
class TQtEdit;
class TQtMenuItem;
class TQtPanel;
class TQtTickSource;
class TQtUpDown;
class TQtWakeWatch;
class TIdClockChangeNotice;
class QSocketNotifier;

class TMainWindow : public QMainWindow, public TWindowControl {
public:
  // `serverPort`: where the sync asks (Unit1.h); the program's is always NTP's.
  explicit TMainWindow(std::uint16_t serverPort = NTPPort);
  ~TMainWindow() override;

  TForm1& Form() { return *FForm; }
  void Close() override;
  void WatchWakes(bool watch) override;

  // The controls, named as in the design.
  QLabel* Label3;
  TQtEdit* Edit1;
  TQtCheckBox* CheckBox1;
  QLabel* Label1;
  TQtEdit* Edit2;
  TQtUpDown* UpDown1;
  QLabel* Label2;
  TQtButton* Button1;
  TQtClickLabel* Label4;  // the last sync; it answers no clicks
  TQtPanel* Panel1;
  TQtTickSource* Timer1;
  TQtTickSource* WakeTicks;  // the wait after a wake
  TQtMenuItem* About1;
  TQtMenuItem* History1;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void BuildDesign();

  std::unique_ptr<TForm1> FForm;
  std::unique_ptr<TQtWakeWatch> FWakeWatch;  // while the automatic sync is on
  // The kernel's notice that the clock was set, heard by the window's loop.
  std::unique_ptr<TIdClockChangeNotice> FClockChanges;
  QSocketNotifier* FClockChangeNotifier = nullptr;
  TShowPlacement FPlacement{Form1Design::Position};
};

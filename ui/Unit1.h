#pragma once
// The main window: the server name, the Sync button, the automatic sync with its
// interval, the status line, and the menu that opens the About window.

#include <QMainWindow>

#include "sntp/IdAntiFreeze.h"
#include "sntp/IdKissOfDeath.h"
#include "sntp/IdSNTP.h"
#include "ui/SyncRecord.h"
#include "ui/SystemLog.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class TEdit;
class TfrmAbout;
class TTimer;
class TUpDown;

class TForm1 : public QMainWindow {
public:
  TForm1();

  // Controls and components, named as in the window's design.
  QLabel* Label3;
  TEdit* Edit1;
  QCheckBox* CheckBox1;
  QLabel* Label1;
  TEdit* Edit2;
  TUpDown* UpDown1;
  QLabel* Label2;
  QPushButton* Button1;
  QLabel* Label4;
  QLabel* Panel1;  // the status line
  TIdSNTP IdSNTP1;
  TTimer* Timer1;
  TIdAntiFreeze IdAntiFreeze1;
  QAction* About1;

  TfrmAbout* frmAbout = nullptr;  // shown by the About menu item
  bool closingFlag = false;       // set once the window has been asked to close

  // Event handlers.
  void FormCreate();
  void FormShow();
  void FormCloseQuery(bool& canClose);
  void About1Click();
  // The sync command: a click on Sync sends Button1, a tick of the timer no sender.
  void Button1Click(const QObject* Sender);
  void CheckBox1Click();
  void Edit2KeyPress(QChar& key);
  void Edit2KeyUp();
  void Edit2Exit();
  void UpDown1Click();
  void Timer1Timer();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildDesign();
  void FollowCheckBox();
  void RearmTimer();
  void EndSyncRun();
  void SetStatus(const char* text);
  void Record(const std::string& line, TLogLevel level);

  bool FShown = false;
  bool FSyncRunning = false;
  bool FCloseAfterSync = false;
  TSyncRecordDamper FRecordDamper;
  TKissOfDeathGate FKissOfDeathGate;
};

#pragma once
// The kernel's notice that the clock was set, by anyone, this program's setter too:
// on Linux a timer descriptor armed far ahead with TFD_TIMER_CANCEL_ON_SET, which turns
// readable at every setting of the clock (and at a resume). A toolkit watches the
// descriptor with its own loop. (Windows tells every top-level window with
// WM_TIMECHANGE, which the window hears itself.)

class TIdClockChangeNotice {
public:
  TIdClockChangeNotice();
  ~TIdClockChangeNotice();
  TIdClockChangeNotice(const TIdClockChangeNotice&) = delete;
  TIdClockChangeNotice& operator=(const TIdClockChangeNotice&) = delete;

  // What to watch for reading; -1 where the system gave none.
  int Descriptor() const { return FDescriptor; }
  // Takes the notice and arms for the next one; false where it was none (a wake-up
  // with nothing to read).
  bool Take();

private:
  bool Arm();
  int FDescriptor = -1;
};

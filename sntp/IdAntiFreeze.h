#pragma once
// Keeps the window answering while a socket wait blocks its thread: the wait is cut
// into slices and the window's pending messages are processed after every slice
// that brought no data. It notes when it last let the window turn, so a slice ends
// IdleTimeOut after that turn however many waits follow each other. Only one may
// exist; the UI installs how messages are processed, which keeps this layer free of
// any window framework.

#include <chrono>
#include <functional>
#include <future>

class TIdAntiFreeze {
public:
  TIdAntiFreeze();  // raises EIdAntiFreezeOnlyOne when one exists already
  ~TIdAntiFreeze();
  TIdAntiFreeze(const TIdAntiFreeze&) = delete;
  TIdAntiFreeze& operator=(const TIdAntiFreeze&) = delete;

  bool Active() const { return FActive; }
  void SetActive(bool active) { FActive = active; }
  int IdleTimeOut() const { return FIdleTimeOut; }  // slice length, milliseconds
  void SetIdleTimeOut(int milliseconds) { FIdleTimeOut = milliseconds; }

  void SetProcessMessages(std::function<void()> processMessages);
  // By default the main thread is the one that created the component.
  void SetIsMainThread(std::function<bool()> isMainThread);

  // Processes the window's pending messages, and notes when.
  void DoProcess();

  // When the window is due its next turn: IdleTimeOut after its last one.
  std::chrono::steady_clock::time_point NextTurn() const;

  // The component that slices a wait on the calling thread: the existing one when it
  // is active and this is the main thread, else nullptr (one unsliced wait).
  static TIdAntiFreeze* ForThisThread();

  // Runs blocking work that has no socket to wait on (a name lookup) to its end. Where
  // a wait is sliced, the work runs on a worker thread while this thread waits for it
  // as for a datagram: in slices, the window's messages processed after every slice
  // in which it didn't end. Elsewhere it runs on this thread. Its exception passes.
  static void RunAside(const std::function<void()>& work);

  // Waits for work under way on another thread to end, as RunAside waits for its own:
  // where a wait is sliced, in slices, the window's messages processed after every
  // slice in which it didn't end. Its exception passes.
  static void Await(std::future<void>& done);

private:
  bool FActive = true;
  int FIdleTimeOut = 250;
  std::function<void()> FProcessMessages;
  std::function<bool()> FIsMainThread;
  std::chrono::steady_clock::time_point FLastTurn = std::chrono::steady_clock::now();
};

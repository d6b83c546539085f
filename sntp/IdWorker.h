#pragma once
// A thread of its own that runs the tasks it is given, one after another, for as long
// as it lives: work that is asked for again and again (a server's exchange at every
// sync) pays for starting a thread once, and so does the TLS library's state for it.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

class TIdWorker {
public:
  TIdWorker();
  // Runs the tasks already given, then ends the thread.
  ~TIdWorker();
  TIdWorker(const TIdWorker&) = delete;
  TIdWorker& operator=(const TIdWorker&) = delete;

  // Runs `task` on the worker's thread; the future ends with it, and carries its exception.
  std::future<void> Run(std::function<void()> task);

private:
  void Serve();

  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::packaged_task<void()>> FTasks;
  bool FStop = false;
  std::thread FThread;
};

/*
 * Queues tasks under a lock and runs them in the order given on one thread, handing each caller a
 * future.
 */
#include "sntp/IdWorker.h"

TIdWorker::TIdWorker() : FThread([this] { Serve(); }) {}

TIdWorker::~TIdWorker() {
  {
    const std::lock_guard guard(FLock);
    FStop = true;
  }
  FWake.notify_one();
  FThread.join();
}

std::future<void> TIdWorker::Run(std::function<void()> task) {
  std::packaged_task<void()> packaged(std::move(task));
  std::future<void> done = packaged.get_future();
  {
    const std::lock_guard guard(FLock);
    FTasks.push_back(std::move(packaged));
  }
  FWake.notify_one();
  return done;
}

void TIdWorker::Serve() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::unique_lock lock(FLock);
      FWake.wait(lock, [this] { return FStop || !FTasks.empty(); });
      // The queue is checked, not FStop: tasks still waiting when the destructor sets FStop run
      // before the thread ends.
      if (FTasks.empty()) return;
      task = std::move(FTasks.front());
      FTasks.pop_front();
    }
    task();
  }
}

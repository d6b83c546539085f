#include "sntp/IdAntiFreeze.h"

#include <chrono>
#include <future>
#include <thread>

#include "sntp/IdException.h"

namespace {

TIdAntiFreeze* instance = nullptr;

}  // namespace

TIdAntiFreeze::TIdAntiFreeze() {
  if (instance != nullptr) throw EIdAntiFreezeOnlyOne();
  SetIsMainThread({});
  instance = this;
}

TIdAntiFreeze::~TIdAntiFreeze() { instance = nullptr; }

void TIdAntiFreeze::SetProcessMessages(std::function<void()> processMessages) {
  FProcessMessages = std::move(processMessages);
}

void TIdAntiFreeze::SetIsMainThread(std::function<bool()> isMainThread) {
  if (!isMainThread) {
    const std::thread::id creator = std::this_thread::get_id();
    isMainThread = [creator] { return std::this_thread::get_id() == creator; };
  }
  FIsMainThread = std::move(isMainThread);
}

void TIdAntiFreeze::DoProcess() {
  if (FProcessMessages) FProcessMessages();
  FLastTurn = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point TIdAntiFreeze::NextTurn() const {
  return FLastTurn + std::chrono::milliseconds(FIdleTimeOut);
}

TIdAntiFreeze* TIdAntiFreeze::ForThisThread() {
  if (instance == nullptr || !instance->FActive || !instance->FIsMainThread()) return nullptr;
  return instance;
}

void TIdAntiFreeze::RunAside(const std::function<void()>& work) {
  TIdAntiFreeze* const antiFreeze = ForThisThread();
  if (antiFreeze == nullptr) {
    work();
    return;
  }
  // The future's end waits for the worker, so `work` outlives it whatever happens here.
  std::future<void> done = std::async(std::launch::async, work);
  Await(done);
}

void TIdAntiFreeze::Await(std::future<void>& done) {
  if (TIdAntiFreeze* const antiFreeze = ForThisThread())
    while (done.wait_until(antiFreeze->NextTurn()) != std::future_status::ready) antiFreeze->DoProcess();
  done.get();
}

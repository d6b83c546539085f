#include "sntp/IdAntiFreeze.h"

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

void TIdAntiFreeze::DoProcess() const {
  if (FProcessMessages) FProcessMessages();
}

TIdAntiFreeze* TIdAntiFreeze::ForThisThread() {
  if (instance == nullptr || !instance->FActive || !instance->FIsMainThread()) return nullptr;
  return instance;
}

#include "sntp/nts/IdTlsLibrary.h"

#include <mutex>
#include <string>

#include "sntp/IdException.h"

const TTlsLibrary& TlsLibrary() {
  static std::once_flag once;
  static const TTlsLibrary* library = nullptr;
  static std::string why;
  std::call_once(once, [] { library = LoadTlsLibrary(why); });
  if (library == nullptr) throw EIdNtsError("NTS: the TLS library could not be loaded (" + why + ")");
  return *library;
}

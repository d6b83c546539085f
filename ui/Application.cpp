/*
 * Keeps one pointer to the toolkit's application object without owning it; Application() throws
 * while none is installed.
 */
#include "ui/Application.h"

#include <stdexcept>

namespace {

TApplication* installed = nullptr;

}  // namespace

TApplication& Application() {
  if (installed == nullptr) throw std::logic_error("no application object is installed");
  return *installed;
}

void SetApplication(TApplication* application) { installed = application; }

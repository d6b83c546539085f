#pragma once
// Opening web and mail links with the desktop's own programs.

#include <string_view>

// Asks the desktop, through the application object, to open the address; whether it
// could is the desktop's business.
void OpenURL(std::string_view url);

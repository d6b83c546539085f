/*
 * Hands the link to the application object as an owned std::string.
 */
#include "ui/UnitCommon.h"

#include <string>

#include "ui/Application.h"

void OpenURL(std::string_view url) { Application().OpenURL(std::string(url)); }

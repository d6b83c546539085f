#pragma once
// Start-up: the application object, the main window, the About window, the loop.

#include <functional>

class TForm1;

// Runs the program until its main window closes. `whenShown`, if given, runs once the
// main window is on screen (the start-up benchmark uses it to stop there).
int RunQuorvel(int argc, char** argv, const std::function<void(TForm1&)>& whenShown = {});

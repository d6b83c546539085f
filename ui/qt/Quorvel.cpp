#include "ui/qt/Application.h"

int main(int argc, char** argv) { return RunQuorvel(argc, argv); }

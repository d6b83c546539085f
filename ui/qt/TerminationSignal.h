#pragma once
// Termination requests from outside the window system.

class QWidget;

// SIGTERM and SIGINT close open dialogs and error boxes and ask the window to close,
// as the session does at log-off, so the program ends cleanly: a sync under way runs
// to its end first.
void CloseOnTerminationSignal(QWidget& window);

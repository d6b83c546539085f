#pragma once
// What assistive technology is told of a control beyond what Windows finds itself (a
// field's name is the caption of the label just before it): a name where no label
// names the control, and a status line whose changes are read out. Where Windows can't
// take these annotations, the controls work on without them. They are handed to Windows
// when assistive technology first asks an annotated control about itself, so the
// accessibility library loads only for a program that someone reads that way.

#include <windows.h>

#include <string>

// `child` is CHILDID_SELF for the control itself, else one of its parts (an up-down's
// arrows are parts 1 and 2).
void SetAccessibleName(HWND control, LONG child, const std::wstring& name);

// Marks the control as a polite live region: changes of its text are read out once
// Announce is called.
void MarkLiveRegion(HWND control);
void AnnounceChange(HWND control);

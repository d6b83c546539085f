#pragma once
// COM for the UI thread, entered at the first action that needs it (assistive
// technology's first question, a link) rather than at start-up, where a shown window
// needs none of it.

// Enters the thread's single-threaded apartment the first time; later calls do nothing.
void EnterComApartment();

// Leaves the apartment, where this thread entered it.
void LeaveComApartment();

#pragma once
// Windows: where the libraries the program loads by name come from. For the Windows
// files only.

// From now on, a library loaded by name (a delay-loaded one whose hook gave nothing,
// say) comes from the system folder alone, never from the program's folder or the
// working folder, where anyone may have left a file of that name. False where the
// system can't be told so (Windows 7 without its update KB2533623).
bool IdSearchSystemFolderAlone();

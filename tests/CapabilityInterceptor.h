#pragma once
// This test binary carries its own cap_get_proc and cap_set_proc. While a test
// simulates, they read and change a stand-in for this process's CAP_SYS_TIME instead
// of the kernel's, so the raise and restore around the clock call can be checked on
// any machine, by any account; otherwise they pass on to libcap.

namespace CapabilityInterceptor {

// From now on CAP_SYS_TIME is permitted or not, and effective or not, as given.
void Simulate(bool permitted, bool effective);
// Back to the kernel's capabilities.
void StopSimulating();
// Whether the simulated capability is effective now.
bool Effective();

}  // namespace CapabilityInterceptor

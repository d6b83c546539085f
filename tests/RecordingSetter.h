#pragma once
// The tests' clock setter. Every test program has the program's setter replaced by one
// that records instead of setting (UseTheTestsSetter, called by each test program's
// main): on Linux a copy of quorvel-set-time linked with a recorder of the kernel's
// calls, beside the test program; on Windows the setter's own service code on a pipe
// of the test program's, its clock calls the test program's (WindowsClockInterceptor).
// No test can reach the program's own setter. A RecordingSetter reads what the setter
// was asked, and may have it refuse.

#include <chrono>
#include <string>
#include <vector>

void UseTheTestsSetter();

// The setter every test program uses (a program or a pipe).
std::string TheTestsSetter();

#if !defined(_WIN32)
class RecordingSetter {
public:
  RecordingSetter();
  ~RecordingSetter();
  RecordingSetter(const RecordingSetter&) = delete;
  RecordingSetter& operator=(const RecordingSetter&) = delete;

  // The kernel's step is refused (EPERM), as for a setter without the right.
  void Refuse(bool refuse);

  struct Step {
    std::chrono::nanoseconds Value;             // as the kernel was given it
    std::chrono::system_clock::time_point At;   // the real time of the call
    bool SysTimeEffective;                      // CAP_SYS_TIME in the effective set during the call
    int Descriptors;                            // open at the call
    bool Variables;                             // any environment variable left
  };
  struct Status {
    int Modes;
    int Value;  // the status given
    long MaxError;
    long EstError;
    bool SysTimeEffective;
  };
  std::vector<Step> Steps() const;
  std::vector<Status> StatusCalls() const;

private:
  std::string FLog;
};
#endif

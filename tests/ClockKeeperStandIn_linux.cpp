#include "ClockKeeperStandIn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "TestSupport.h"

const char* const ClockKeeperStandIn::Words = "chronyd also keeps this clock: a time set here may be undone by it";

ClockKeeperStandIn::ClockKeeperStandIn() {
  std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/quorvel-test.XXXXXX";
  EXPECT_NE(mkdtemp(folder.data()), nullptr);
  FPlace = folder;
  for (const auto& [pid, name] : {std::pair{"1", "systemd"}, {"412", "chronyd"}, {"900", "bash"}}) {
    mkdir((FPlace + "/" + pid).c_str(), 0755);
    std::ofstream(FPlace + "/" + pid + "/comm") << name << "\n";
  }
  TClockKeeperPlaces places = NoClockKeepers;
  places.Processes = FPlace;
  IdUseClockKeeperPlaces(places);
}

ClockKeeperStandIn::~ClockKeeperStandIn() {
  IdUseClockKeeperPlaces(NoClockKeepers);
  EXPECT_EQ(std::system(("rm -rf " + FPlace).c_str()), 0);
}

// What Linux tells of the other time services: systemd-timedated's NTP property on a
// private bus of the test's own, where a stand-in owns timedated's name, and the
// processes of a folder laid out as /proc.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "sntp/os/IdClockKeepers.h"

namespace {

using namespace std::chrono_literals;

std::string ScratchFolder() {
  std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/quorvel-test.XXXXXX";
  return mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

// A bus daemon of the test's own, in a scratch folder; it ends with the object.
class PrivateBus {
public:
  PrivateBus() : FFolder(ScratchFolder()) {
    std::ofstream(FFolder + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << FFolder
        << "/socket</listen><auth>EXTERNAL</auth>"
           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    FDaemon = fork();
    if (FDaemon == 0) {
      execlp("dbus-daemon", "dbus-daemon", "--nofork", "--nopidfile", ("--config-file=" + FFolder + "/bus.conf").c_str(),
             nullptr);
      _exit(127);
    }
    for (int wait = 0; wait < 100 && access((FFolder + "/socket").c_str(), F_OK) != 0; ++wait)
      std::this_thread::sleep_for(50ms);
  }
  ~PrivateBus() {
    if (FDaemon > 0) {
      kill(FDaemon, SIGTERM);
      waitpid(FDaemon, nullptr, 0);
    }
    EXPECT_EQ(std::system(("rm -rf " + FFolder).c_str()), 0);
  }
  std::string Address() const { return "unix:path=" + FFolder + "/socket"; }
  bool Up() const { return access((FFolder + "/socket").c_str(), F_OK) == 0; }

private:
  std::string FFolder;
  pid_t FDaemon = -1;
};

// Owns timedated's name on the bus and answers for its NTP property, or, `silent`,
// never answers at all.
class FakeTimedated {
public:
  FakeTimedated(const std::string& address, bool ntp, bool silent) : FNtp(ntp) {
    EXPECT_GE(sd_bus_new(&FBus), 0);
    sd_bus_set_address(FBus, address.c_str());
    sd_bus_set_bus_client(FBus, 1);
    EXPECT_GE(sd_bus_start(FBus), 0);
    EXPECT_GE(sd_bus_add_object_vtable(FBus, nullptr, "/org/freedesktop/timedate1", "org.freedesktop.timedate1",
                                       Table, this),
              0);
    EXPECT_GE(sd_bus_request_name(FBus, "org.freedesktop.timedate1", 0), 0);
    if (!silent)
      FServing = std::thread([this] {
        while (!FStop) {
          while (sd_bus_process(FBus, nullptr) > 0) {
          }
          sd_bus_wait(FBus, 50'000);
        }
      });
  }
  ~FakeTimedated() {
    FStop = true;
    if (FServing.joinable()) FServing.join();
    sd_bus_flush_close_unref(FBus);
  }

private:
  static int Ntp(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self, sd_bus_error*) {
    return sd_bus_message_append(reply, "b", static_cast<FakeTimedated*>(self)->FNtp ? 1 : 0);
  }
  static constexpr sd_bus_vtable Table[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("NTP", "b", Ntp, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_VTABLE_END,
  };

  sd_bus* FBus = nullptr;
  bool FNtp;
  std::atomic<bool> FStop{false};
  std::thread FServing;
};

TClockKeeperFacts FactsFrom(const std::string& processes, const std::string& bus) {
  TClockKeeperPlaces places = NoClockKeepers;
  places.Processes = processes;
  places.SystemBus = bus;
  IdUseClockKeeperPlaces(places);
  const TClockKeeperFacts facts = SysClockKeeperFacts();
  IdUseClockKeeperPlaces(NoClockKeepers);
  return facts;
}

TEST(ClockKeeperFactsTest, TimedatedsWordFromTheBus) {
  const PrivateBus bus;
  ASSERT_TRUE(bus.Up()) << "dbus-daemon gave no bus";
  // No timedated on the bus, or no bus: nothing is known.
  EXPECT_FALSE(FactsFrom(NoClockKeepers.Processes, bus.Address()).TimedatedNtp);
  EXPECT_FALSE(FactsFrom(NoClockKeepers.Processes, NoClockKeepers.SystemBus).TimedatedNtp);
  for (const bool ntp : {true, false}) {
    SCOPED_TRACE(ntp);
    const FakeTimedated timedated(bus.Address(), ntp, false);
    EXPECT_EQ(FactsFrom(NoClockKeepers.Processes, bus.Address()).TimedatedNtp, std::optional<bool>(ntp));
  }
}

// A timedated that hangs holds the sync no longer than the bus's wait.
TEST(ClockKeeperFactsTest, TimedatedThatNeverAnswersIsNotWaitedForLong) {
  const PrivateBus bus;
  ASSERT_TRUE(bus.Up()) << "dbus-daemon gave no bus";
  const FakeTimedated timedated(bus.Address(), true, true);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(FactsFrom(NoClockKeepers.Processes, bus.Address()).TimedatedNtp);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(ClockKeeperFactsTest, ProgramsFromTheProcessesFolder) {
  const std::string folder = ScratchFolder();
  ASSERT_FALSE(folder.empty());
  for (const auto& [entry, name] : {std::pair{"1", "systemd"}, {"77", "chronyd"}, {"self", "quorvel"}, {"9", ""}}) {
    mkdir((folder + "/" + entry).c_str(), 0755);
    std::ofstream(folder + "/" + entry + "/comm") << name << (*name ? "\n" : "");
  }
  // A process that ended between the folder's listing and its name's reading.
  mkdir((folder + "/12").c_str(), 0755);
  EXPECT_EQ(FactsFrom(folder, NoClockKeepers.SystemBus).Programs.size(), 2u);
  const std::vector<std::string> programs = FactsFrom(folder, NoClockKeepers.SystemBus).Programs;
  EXPECT_NE(std::find(programs.begin(), programs.end(), "chronyd"), programs.end());
  EXPECT_NE(std::find(programs.begin(), programs.end(), "systemd"), programs.end());
  EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
  // This machine's own list can be read.
  EXPECT_FALSE(FactsFrom("/proc", NoClockKeepers.SystemBus).Programs.empty());
}

}  // namespace

// A Qt style plugin that anyone can have the window load (QT_PLUGIN_PATH and
// QT_STYLE_OVERRIDE=decoy): the package check's stand-in for code of a user's own in the
// window's process. It writes to the file QUORVEL_DECOY_REPORT names what the process
// holds of capabilities and whether it could raise the right to set the clock, then
// gives no style (Qt goes on with its own).

#include <sys/prctl.h>

#include <QStylePlugin>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <linux/capability.h>
#include <string>

class DecoyStylePlugin : public QStylePlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "decoy_style_plugin.json")

public:
  QStyle* create(const QString&) override {
    const char* report = std::getenv("QUORVEL_DECOY_REPORT");
    if (report == nullptr) return nullptr;
    std::ofstream out(report);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("Cap", 0) == 0) out << line << "\n";
    const bool raised = prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_TIME, 0, 0) == 0;
    out << "ambient CAP_SYS_TIME: " << (raised ? "raised" : "refused") << "\n";
    return nullptr;
  }
};

#include "decoy_style_plugin.moc"

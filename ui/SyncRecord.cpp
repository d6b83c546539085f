#include "ui/SyncRecord.h"

#include <cstdio>

#include "sntp/IdHost.h"

namespace {

std::string Seconds(const char* format, TDateTime days) {
  char text[64];
  std::snprintf(text, sizeof text, format, days * 86400);
  return text;
}

class TSystemRecord final : public TRecordWriter {
public:
  void Write(TLogLevel level, const std::string& line) override {
    std::fprintf(stderr, "quorvel: %s\n", line.c_str());
    WriteToSystemLog(level, line);
  }
};

}  // namespace

std::string SyncRecordLine(const std::string& host, const TIdSNTP& client, const TSyncReport& report) {
  // Nothing was asked, so the last exchange's figures don't belong here.
  if (report.Outcome == TSyncOutcome::Withheld) return host + ": " + report.Reason;
  std::string line = host + " (" + AddressText(client.LastPeer().Address) + "): ";
  if (const std::optional<TNTPGram>& reply = client.LastReply()) {
    line += "stratum " + std::to_string(reply->Head2) + ", offset " +
            Seconds("%+.3f s", client.GetAdjustmentTime()) + ", delay " + Seconds("%.3f s", client.RoundTripDelay()) +
            ": ";
  }
  return line + report.Reason;
}

std::string SyncErrorLine(const std::string& host, const Exception& error) {
  return host + ": " + MessageOnOneLine(error);
}

TRecordWriter& SystemRecord() {
  static TSystemRecord record;
  return record;
}

std::optional<std::string> TSyncRecordDamper::Take(const std::string& line, TClock::time_point now) {
  if (line == FLast && now - FLastWritten < std::chrono::minutes(1)) {
    ++FHeldBack;
    return std::nullopt;
  }
  std::string written = line;
  if (line == FLast && FHeldBack > 0) written += " (" + std::to_string(FHeldBack + 1) + " times since last written)";
  FLast = line;
  FLastWritten = now;
  FHeldBack = 0;
  return written;
}

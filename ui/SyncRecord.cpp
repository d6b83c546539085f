#include "ui/SyncRecord.h"

#include <cmath>
#include <cstdio>

#include "sntp/IdHost.h"
#include "sntp/web/IdWebServer.h"

namespace {

std::string Seconds(const char* format, double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, format, seconds);
  return text;
}

class TSystemRecord final : public TRecordWriter {
public:
  void Write(TLogLevel level, const std::string& line) override {
    std::fprintf(stderr, "quorvel: %s\n", line.c_str());
    WriteToSystemLog(level, line);
  }
};

// The server, and its address where one was asked.
std::string Who(const std::string& server, const std::string& address) {
  return address.empty() ? server : server + " (" + address + ")";
}

std::string Who(const TSyncRecordEntry& entry) { return Who(entry.Server, entry.Address); }

// "stratum 2, offset +5.002 s, delay 0.013 s"
std::string Figures(int stratum, double offset, double delay) {
  return "stratum " + std::to_string(stratum) + ", offset " + Seconds("%+.3f s", offset) + ", delay " +
         Seconds("%.3f s", delay);
}

// "certificate CN=example.com, trust anchor ISRG Root X1"
std::string CertificateText(const std::string& subject, const TTrustAnchor& anchor) {
  return "certificate " + subject + (anchor.Name.empty() ? "" : ", trust anchor " + anchor.Name);
}

// "the server's Date clock over HTTPS, offset +5.002 s (within 0.021 s), round trip
// 0.001 s, 10 requests, authenticated by TLS (certificate CN=example.com, trust anchor
// ISRG Root X1)": a web server's search, which measures the clock its Date is read
// from; "(within 0.512 s: its Date clock contradicted itself)" where the search found
// no one clock.
std::string WebFigures(const TServerAnswer& answer) {
  const double radius = answer.Interval ? (answer.Interval->High - answer.Interval->Low) / 2 : 0;
  return "the server's Date clock over HTTPS, offset " + Seconds("%+.3f s", answer.Offset) + " (within " +
         Seconds("%.3f s", radius) + (answer.Widened.empty() ? "" : ": " + answer.Widened) + "), round trip " +
         Seconds("%.3f s", answer.Delay) + ", " + std::to_string(answer.Requests) +
         " requests, authenticated by TLS (" + CertificateText(answer.Certificate, answer.Anchor) + ")";
}

std::string AuthenticatedBy(const std::string& certificate, const TTrustAnchor& anchor) {
  return ", authenticated by NTS (" + CertificateText(certificate, anchor) + ")";
}

// One server of a list as the record names it.
std::string ServerLine(const TServerAnswer& answer) {
  std::string line = Who(answer.Server, answer.Address);
  if (answer.State != TServerState::Answered) return line + ": " + answer.Detail;
  if (MeantAsWebServer(answer.Server))
    line += ": " + WebFigures(answer);
  else
    line += ": " + Figures(answer.Stratum, answer.Offset, answer.Delay) +
            (answer.Authenticated ? AuthenticatedBy(answer.Certificate, answer.Anchor) : "");
  if (answer.DatesLeftForLater) line += " (not valid at this computer's time)";
  if (!answer.SameServerAs.empty())
    line += std::string(answer.SameKey ? ", the same certificate key as " : ", the same server as ") +
            answer.SameServerAs + ", counted once";
  if (!answer.NoVote.empty()) line += ", " + answer.NoVote + ", not counted";
  if (answer.Used) line += ", used";
  if (answer.Outvoted) line += ", outvoted";
  return line;
}

bool IsFailure(TSyncOutcome outcome) { return outcome != TSyncOutcome::Set && outcome != TSyncOutcome::NotNeeded; }

TSyncRecordEntry OneServerEntry(const std::string& host, const TIdSNTP& client, const TSyncReport& report,
                                TLogLevel level) {
  TSyncRecordEntry entry{host, {}, {}, IsFailure(report.Outcome), report.Reason, 0, level, {}, report.Reason};
  // Nothing was asked, so the last exchange's figures don't belong here.
  if (report.Outcome == TSyncOutcome::Withheld) {
    entry.Line = host + ": " + report.Reason;
    return entry;
  }
  entry.Address = AddressText(client.LastPeer().Address);
  if (report.Outcome == TSyncOutcome::Set) entry.ClockChange = DaysToSeconds(client.GetAdjustmentTime());
  if (client.UsesWebTime() && !report.Answers.empty()) {
    const TServerAnswer& answer = report.Answers.front();
    entry.Address = answer.Address;
    entry.Line = Who(entry) + ": " + (answer.State == TServerState::Answered ? WebFigures(answer) + ": " : "");
    entry.Line += report.Reason;
    return entry;
  }
  entry.Line = Who(entry) + ": ";
  if (const std::optional<TNTPGram>& reply = client.LastReply()) {
    entry.Line +=
        Figures(reply->Head2, DaysToSeconds(client.GetAdjustmentTime()), DaysToSeconds(client.RoundTripDelay()));
    if (client.UsesNts()) {
      const TNtsSession* session = client.NtsSession();
      entry.Line += AuthenticatedBy(client.CertificateSubject(), session ? session->Anchor : TTrustAnchor());
      // The server may warn at the key exchange; the record is where the user can see it.
      if (session && !session->Warnings.empty()) {
        entry.Line += " with key-exchange warning";
        for (const std::uint16_t code : session->Warnings) entry.Line += " " + std::to_string(code);
      }
    }
    entry.Line += ": ";
  }
  entry.Line += report.Reason;
  return entry;
}

TSyncRecordEntry ListEntry(const std::string& text, const TSyncReport& report, TLogLevel level) {
  TSyncRecordEntry entry{text, {}, {}, IsFailure(report.Outcome), report.Reason, report.ClockChange, level, {}, {}};
  std::string servers;
  entry.Cause = report.Reason;
  for (const TServerAnswer& answer : report.Answers) {
    const auto add = [](std::string& list, const std::string& item, const char* separator) {
      list += (list.empty() ? "" : separator) + item;
    };
    if (!answer.Address.empty()) add(entry.Address, answer.Address, " ");
    if (answer.Outvoted) add(entry.Outvoted, answer.Server, " ");
    add(servers, ServerLine(answer), "; ");
    // A server's figures change at every sync; what it came to doesn't, unless it failed otherwise.
    entry.Cause += "; " + answer.Server + ": " +
                   (answer.State == TServerState::Answered ? (answer.Used ? "used" : answer.NoVote) : answer.Detail);
  }
  // A failure's reason begins with how many agreed already.
  const bool agreementSaid = report.Agreement.empty() || report.Reason.rfind(report.Agreement, 0) == 0;
  entry.Line = text + ": " + (agreementSaid ? "" : report.Agreement + ": ") + servers + ": " + report.Reason;
  return entry;
}

}  // namespace

TSyncRecordEntry SyncRecordEntry(const std::string& text, const TSyncReport& report, const TIdSNTP* alone,
                                 TLogLevel level) {
  return alone ? OneServerEntry(text, *alone, report, level) : ListEntry(text, report, level);
}

TSyncRecordEntry SyncErrorEntry(const std::string& host, const Exception& error) {
  const std::string reason = MessageOnOneLine(error);
  return {host, {}, {}, true, reason, 0, TLogLevel::Warning, host + ": " + reason, reason};
}

TRecordWriter& SystemRecord() {
  static TSystemRecord record;
  return record;
}

bool TSyncRecordDamper::Routine(const TSyncRecordEntry& entry) const {
  if (!FAnyWritten || entry.Server != FLastWritten.Server || entry.Address != FLastWritten.Address ||
      entry.Outvoted != FLastWritten.Outvoted)
    return false;
  // "No need" and a change below a second alternate on a clock in step: neither is news.
  if (entry.Failed) return FLastWritten.Failed && entry.Cause == FLastWritten.Cause;
  return !FLastWritten.Failed && std::fabs(entry.ClockChange) < LargeChange;
}

std::string TSyncRecordDamper::Folded(const char* like) const {
  std::string text = std::to_string(FFolded) + (FFolded == 1 ? " sync " : " syncs ") + like;
  if (!FLastWritten.Failed) text += ", the largest clock change " + Seconds("%+.3f s", FLargestChange);
  return text;
}

std::vector<TRecordLine> TSyncRecordDamper::Take(const TSyncRecordEntry& entry, TClock::time_point now) {
  std::vector<TRecordLine> lines;
  if (Routine(entry)) {
    if (now - FWrittenAt < FoldPeriod) {
      ++FFolded;
      if (std::fabs(entry.ClockChange) > std::fabs(FLargestChange)) FLargestChange = entry.ClockChange;
      return lines;
    }
    const std::string folded = FFolded == 0 ? "" : " (" + Folded("like it since the last line") + ")";
    lines.push_back({entry.Level, entry.Line + folded});
  } else {
    // What was folded is told before the news, so no sync goes uncounted.
    if (FFolded > 0)
      lines.push_back({FLastWritten.Level, Who(FLastWritten) + ": " + Folded("like the last line since it")});
    lines.push_back({entry.Level, entry.Line});
  }
  FAnyWritten = true;
  FLastWritten = entry;
  FWrittenAt = now;
  FFolded = 0;
  FLargestChange = 0;
  return lines;
}

/*
 * Sorts a server's text into a kind by its form and builds the matching source. The two checks
 * each build a source only to question it, then drop it.
 */
#include "sntp/IdTimeSources.h"

#include "sntp/IdHostText.h"
#include "sntp/IdSntpSource.h"
#include "sntp/nts/IdNtsSource.h"
#include "sntp/web/IdWebSource.h"

TServerKind KindOf(std::string_view text) {
  if (StartsWithInAnyCase(text, "https:")) return TServerKind::Web;
  if (StartsWithInAnyCase(text, "nts:") || text.find("://") != std::string_view::npos) return TServerKind::Nts;
  return TServerKind::Plain;
}

std::unique_ptr<TTimeSource> MakeTimeSource(const std::string& text) {
  switch (KindOf(text)) {
    case TServerKind::Web: return std::make_unique<TWebSource>(text);
    case TServerKind::Nts: return std::make_unique<TNtsSource>(text);
    case TServerKind::Plain: break;
  }
  return std::make_unique<TSntpSource>(text);
}

void CheckServerText(const std::string& text) { MakeTimeSource(text)->CheckText(); }

bool ErrorFailsTheSync(const std::string& text) { return MakeTimeSource(text)->ErrorFailsTheSync(); }

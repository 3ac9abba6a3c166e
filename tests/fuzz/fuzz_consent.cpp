// The consent SDK's kept answer: any file text reads as an answer, a damaged one as "do-not-consent",
// never as a yes it does not say, never a crash.

#include "engine/services/consent_sdk.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = airtime::fuzz::AsText(data, size);
  const engine::KeptConsent kept = engine::ParseKeptConsent(text);
  if (kept.choice == engine::ConsentChoice::kNone) airtime::fuzz::Broken("no answer read");
  if (kept.damaged && kept.choice != engine::ConsentChoice::kDoNotConsent)
    airtime::fuzz::Broken("a damaged answer read as anything but do-not-consent");
  if (kept.choice == engine::ConsentChoice::kConsent && text.find("consent") == std::string_view::npos)
    airtime::fuzz::Broken("a yes from a file that does not say it");
  return 0;
}

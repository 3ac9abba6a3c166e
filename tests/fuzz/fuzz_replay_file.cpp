// The replay reader: any bytes are refused with a reason or read as a replay that encodes back to the
// very same bytes; never a crash, a hang or a huge allocation from a count.

#include "game/replay/replay_file.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The corpus is recorded under this identity, so the fuzzer gets past the physics check.
  constexpr std::string_view kPhysics = "fuzz-physics";
  const std::string_view bytes = airtime::fuzz::AsText(data, size);
  airtime::ReplayDecode decoded = airtime::DecodeReplay(bytes, kPhysics);
  if (!decoded.replay) {
    if (decoded.error.empty()) airtime::fuzz::Broken("a refusal without a reason");
    return 0;
  }
  if (!decoded.error.empty()) airtime::fuzz::Broken("a replay read with an error");
  if (decoded.replay->Steps() > airtime::kMaxReplaySteps) airtime::fuzz::Broken("more steps than allowed");
  if (airtime::EncodeReplay(*decoded.replay) != bytes) airtime::fuzz::Broken("a replay that does not encode back");
  return 0;
}

// The games-service record: any text parses or names its line; what parses writes back unchanged.

#include "engine/services/games/games_record.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::GamesRecordParse parsed = engine::ParseGamesRecord(airtime::fuzz::AsText(data, size), "fuzz.txt");
  if (parsed.record.has_value() == !parsed.error.empty()) airtime::fuzz::Broken("a record and an error together");
  if (!parsed.record) return 0;
  engine::GamesRecordParse again = engine::ParseGamesRecord(engine::FormatGamesRecord(*parsed.record), "again.txt");
  if (!again.record || *again.record != *parsed.record) airtime::fuzz::Broken("a record does not read back as written");
  return 0;
}

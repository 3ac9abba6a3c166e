// The store opener: any bytes as progress.db (and, after a "\n--wal--\n" line, as its -wal) give a
// working store, fresh or loaded, never a crash or an exception.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/store/open_progress_store.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;

const fs::path& ScratchDir() {
  static const fs::path dir = [] {
    engine::InitLogging({{}, false});  // millions of runs: keep the errors out of the terminal
    std::string pattern = (fs::temp_directory_path() / "airtime-fuzz-store-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) airtime::fuzz::Broken("no scratch folder");
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(ScratchDir(), ec);
    });
    return fs::path(pattern);
  }();
  return dir;
}

void Write(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& dir = ScratchDir();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
  std::string_view bytes = airtime::fuzz::AsText(data, size);
  const fs::path file = dir / "progress.db";
  constexpr std::string_view kWalMark = "\n--wal--\n";
  if (size_t mark = bytes.find(kWalMark); mark != std::string_view::npos) {
    Write(file.string() + "-wal", bytes.substr(mark + kWalMark.size()));
    bytes = bytes.substr(0, mark);
  }
  Write(file, bytes);
  std::unique_ptr<engine::ProgressStore> store = engine::OpenProgressStore(file);
  if (!store) airtime::fuzz::Broken("no store");
  store->SetInt("FuzzKey", 7);
  if (store->GetInt("FuzzKey") != 7) airtime::fuzz::Broken("a write is not read back");
  return 0;
}

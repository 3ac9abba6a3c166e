// The command line: one argument a line; any list parses or names its error, and the device options
// it accepts apply or name theirs.

#include <string>
#include <vector>

#include "app/options.h"
#include "engine/device/device_profile.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = airtime::fuzz::AsText(data, size);
  std::vector<std::string> args;
  while (!text.empty()) {
    size_t end = text.find('\n');
    args.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  airtime::OptionsResult result = airtime::ParseOptions(args);
  const bool early = result.helpRequested || result.versionRequested;
  if (result.options.has_value() == (!result.error.empty() || early)) airtime::fuzz::Broken("options and an error");
  if (result.options) {
    engine::DeviceProfile device = engine::DeviceProfile::Default();
    for (const auto& d : result.options->deviceOptions) engine::ApplyDeviceOption(device, d.option, d.value);
  }
  return 0;
}

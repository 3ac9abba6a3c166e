#pragma once
// The headless demo (content/scenarios/demo.scn, built in), for a windowed start that finds no renderer.

#include <string_view>

namespace airtime {

inline constexpr std::string_view kDemoScriptName = "content/scenarios/demo.scn";
std::string_view DemoScript();

}  // namespace airtime

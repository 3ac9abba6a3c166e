// The layering rule through a finger's taps: an open panel, dialog, cover or ad takes every tap, nothing beneath
// it can be pressed, and no two buttons a player can reach overlap at the window sizes players use.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/input_state.h"
#include "engine/render/input_router.h"
#include "engine/ui/button.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/material.h"
#include "engine/ui/screen_overlay.h"
#include "engine/ui/ui_layout.h"
#include "game/ads/ads_caller_manager.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

using Step = std::function<void(SceneTestContext&)>;

void Show(SceneTestContext& g, const char* name) {
  engine::GameObject* o = g.world().FindIncludingInactive(name);
  ASSERT_NE(o, nullptr) << name;
  o->SetActive(true);
}

Step Click(const char* name) {
  return [name](SceneTestContext& g) { ASSERT_TRUE(g.Click(name)) << g.lastError(); };
}
Step Open(const char* name) {
  return [name](SceneTestContext& g) { Show(g, name); };
}
Step Wait(double seconds) {
  return [seconds](SceneTestContext& g) { g.Seconds(seconds); };
}
Step Then(std::vector<Step> steps) {
  return [steps](SceneTestContext& g) {
    for (const Step& s : steps) s(g);
  };
}

SceneTestOptions Options(engine::ConsentStatus consent = engine::ConsentStatus::kNotRequired,
                         engine::AdsOutcome ads = engine::AdsOutcome::kNoFill) {
  SceneTestOptions o;
  o.keys = {{"CurrentLevel", 1}, {"CurrentLevelRacingNew", 1}, {"TotalPoints", 0}};
  o.consent.status = consent;
  o.ads.outcome = ads;
  return o;
}

// A full-screen ad over the menu: the splash brings the ad manager, the menu's cover goes, then the ad shows.
const Step kMenuWithAds = Then({Wait(16)});
const Step kShowInterstitial = [](SceneTestContext& g) {
  AdsCallerManager* ads = AdsCallerManager::Instance(g.world());
  ASSERT_NE(ads, nullptr);
  ASSERT_TRUE(ads->ShowInterstitial());
  for (int i = 0; i < 60 && !g.IsActive("FullScreenAd"); ++i) g.Frames(1);
};

// The level is under way: its cover has gone, and the derby's cars have been started.
Step LevelReady(const char* scene) {
  if (std::string(scene) == "DerbyMode") return Then({Wait(2), Click("StartButton"), Wait(5)});
  return Wait(3);
}

struct BlockCase {
  const char* what;
  const char* scene;
  Step before;  // reaches the screen beneath
  Step open;    // opens the panel
  const char* panel;
  SceneTestOptions options = Options();
};

std::vector<BlockCase> BlockCases() {
  const Step menuReady = Wait(8);  // the menu's loading cover has gone
  std::vector<BlockCase> cases{
      {"Settings over the garage", "MainMenu", menuReady, Click("SettingsBtn"), "SettingsPanel"},
      {"Settings over the mode page", "MainMenu", Then({menuReady, Click("PlayBTN")}), Click("SettingsBtn"),
       "SettingsPanel"},
      {"Settings over the career levels", "MainMenu", Then({menuReady, Click("PlayBTN"), Click("CareerModeBtn")}),
       Click("SettingsBtn"), "SettingsPanel"},
      {"the quit dialog", "MainMenu", menuReady, Click("ExitBtnClick"), "ExitPanel"},
      {"the coins offer", "MainMenu", Then({menuReady, Click("NextCar")}), Open("insufficeintCoinsPanel"),
       "insufficeintCoinsPanel"},
      {"the paint swatches under Settings", "MainMenu", Then({menuReady, Click("ColorBtn")}), Click("SettingsBtn"),
       "SettingsPanel"},
      {"the tutorial hints under Settings", "MainMenu", Then({menuReady, Click("HelpBtn")}), Click("SettingsBtn"),
       "SettingsPanel"},
      {"the menu's loading cover", "MainMenu", menuReady, Open("LoadingPanel"), "LoadingPanel"},
      {"the consent form over the splash",
       "Splash",
       {},
       Wait(1.5),
       "ConsentForm",
       Options(engine::ConsentStatus::kRequired)},
      {"a full-screen ad over the menu", "Splash", kMenuWithAds, kShowInterstitial, "FullScreenAd",
       Options(engine::ConsentStatus::kNotRequired, engine::AdsOutcome::kFill)},
  };
  for (const char* scene : {"2", "FreeMode", "4", "SecondMode", "DerbyMode"}) {
    for (const char* panel : {"PausePanel", "MissionCompletePanel", "MissionFailPanel", "timeFinishedPanel"}) {
      const Step open = std::string(panel) == "PausePanel" ? Click("PauseBtn") : Open(panel);
      cases.push_back({panel, scene, LevelReady(scene), open, panel});
    }
    if (std::string(scene) != "SecondMode" && std::string(scene) != "DerbyMode")  // the stunt scenes' cover
      cases.push_back({"the loading cover", scene, LevelReady(scene), Open("loadingScreen"), "loadingScreen"});
  }
  return cases;
}

struct Reachable {
  std::string name;
  engine::ScreenRect rect;
};

// Buttons and pads a tap can reach somewhere on them (sampled on a 7x7 grid).
std::vector<Reachable> ReachableItems(const engine::UiFrame& ui) {
  std::vector<Reachable> out;
  for (const engine::UiItem& item : ui.items) {
    if (!item.button && !item.hold) continue;
    bool reached = false;
    for (int i = 0; i < 7 && !reached; ++i)
      for (int j = 0; j < 7 && !reached; ++j) {
        const float x = item.rect.x + item.rect.width * (static_cast<float>(i) + 0.5f) / 7;
        const float y = item.rect.y + item.rect.height * (static_cast<float>(j) + 0.5f) / 7;
        reached = engine::PressableAt(ui, x, y) == &item;
      }
    if (reached) out.push_back({item.objectName, item.rect});
  }
  return out;
}

TEST(Layering, AnOpenPanelTakesEveryTapOnTheButtonsBeneathIt) {
  for (const BlockCase& c : BlockCases()) {
    SCOPED_TRACE(std::string(c.what) + " in " + c.scene);
    std::map<std::string, int> presses;  // outlives the scene its spies listen in
    SceneTestContext game(c.options);
    ASSERT_TRUE(game.Load(c.scene));
    if (c.before) c.before(game);
    // Every button and pad a finger reaches now, with a spy that hears any press of it.
    const engine::UiFrame beneath = game.Ui();
    std::vector<std::pair<std::string, engine::ScreenRect>> targets;
    for (const engine::UiItem& item : beneath.items) {
      if (engine::Button* b = item.button.Get()) {
        b->AddListener([&presses, name = item.objectName] { ++presses[name]; });
        targets.emplace_back(item.objectName, item.rect);
      } else if (engine::HoldButton* h = item.hold.Get()) {
        h->AddListener([&presses, name = item.objectName](bool held) { presses[name] += held; });
        targets.emplace_back(item.objectName, item.rect);
      }
    }
    ASSERT_FALSE(targets.empty());
    c.open(game);
    presses.clear();  // the press that opened it
    ASSERT_TRUE(game.IsActive(c.panel));
    const engine::GameObject* panel = game.Find(c.panel);
    for (const auto& [name, rect] : targets) {
      SCOPED_TRACE(name);
      const float x = rect.x + rect.width / 2, y = rect.y + rect.height / 2;
      const std::string landed = game.Tap(x, y);
      if (!landed.empty()) {
        const engine::GameObject* o = game.world().Find(landed);
        EXPECT_TRUE(o && o->IsDescendantOf(*panel))
            << "the tap at (" << x << ", " << y << ") reached '" << landed << "', which is not on " << c.panel;
        if (!game.IsActive(c.panel)) break;  // the panel's own button closed it
      }
      EXPECT_EQ(presses[name], 0) << "pressed through " << c.panel;
    }
  }
}

struct Screen {
  const char* what;
  const char* scene;
  Step reach;
  SceneTestOptions options = Options();
};

// Every page, panel and level screen a player meets, each reached as a player would.
std::vector<Screen> Screens(std::vector<std::pair<std::string, int32_t>> keys = {}) {
  const Step menuReady = Wait(8);
  const Step racing = Then({menuReady, Click("PlayBTN"), Click("racingModeBtn_Click")});
  std::vector<Screen> screens{
      {"the garage", "MainMenu", menuReady},
      {"the garage with paint and hints", "MainMenu", Then({menuReady, Click("ColorBtn"), Click("HelpBtn")})},
      {"a locked bike", "MainMenu", Then({menuReady, Click("NextCar")})},
      {"Settings", "MainMenu", Then({menuReady, Click("SettingsBtn")})},
      {"the keys page", "MainMenu", Then({menuReady, Click("SettingsBtn"), Click("KeysBtn")})},
      {"the quit dialog", "MainMenu", Then({menuReady, Click("ExitBtnClick")})},
      {"the coins offer", "MainMenu", Then({menuReady, Click("NextCar"), Open("insufficeintCoinsPanel")})},
      {"the mode page", "MainMenu", Then({menuReady, Click("PlayBTN")})},
      {"the career levels", "MainMenu", Then({menuReady, Click("PlayBTN"), Click("CareerModeBtn")})},
      {"the racing page", "MainMenu", Then({racing})},
      {"the race levels", "MainMenu", Then({racing, Click("RaceModeBtn")})},
      {"the derby levels", "MainMenu", Then({racing, Click("DerbyModeBtn")})},
      {"the stunt racing levels", "MainMenu", Then({racing, Click("RacingStuntBtn")})},
      {"the splash", "Splash", {}},
      {"the consent form", "Splash", Wait(1.5), Options(engine::ConsentStatus::kRequired)},
      {"the consent dialog", "ConsentDialog", Wait(0.5)},
      {"a full-screen ad", "Splash", Then({kMenuWithAds, kShowInterstitial}),
       Options(engine::ConsentStatus::kNotRequired, engine::AdsOutcome::kFill)},
  };
  for (const char* scene : {"2", "FreeMode", "4", "SecondMode", "DerbyMode"}) {
    screens.push_back({"riding", scene, LevelReady(scene)});
    for (const char* panel : {"MissionCompletePanel", "MissionFailPanel", "timeFinishedPanel", "noRewardPanel"})
      screens.push_back({panel, scene, Then({LevelReady(scene), Open(panel)})});
    screens.push_back({"paused", scene, Then({LevelReady(scene), Click("PauseBtn")})});
  }
  keys.emplace_back("racingModeUnlocked", 1);
  for (Screen& s : screens) s.options.keys.insert(s.options.keys.end(), keys.begin(), keys.end());
  return screens;
}

TEST(Layering, NoTwoButtonsAPlayerCanReachOverlap) {
  const std::vector<Screen> screens = Screens();
  for (const Screen& s : screens) {
    SCOPED_TRACE(std::string(s.what) + " in " + s.scene);
    SceneTestContext game(s.options);
    ASSERT_TRUE(game.Load(s.scene));
    if (s.reach) s.reach(game);
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      game.SetWindow(w, h);
      const std::vector<Reachable> items = ReachableItems(game.Ui());
      EXPECT_FALSE(items.empty());
      for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
          const engine::ScreenRect& a = items[i].rect;
          const engine::ScreenRect& b = items[j].rect;
          const bool overlap =
              a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
          EXPECT_FALSE(overlap) << "'" << items[i].name << "' and '" << items[j].name << "' overlap";
        }
    }
  }
}

// The derby's cracks, the health bars over the cars and the on-screen pads all lie beneath an open panel (the
// pause panel hides the pads itself).
TEST(Layering, EffectsBarsAndPadsAreDrawnBeneathAnOpenPanel) {
  struct Case {
    const char* panel;
    Step open;
    std::set<std::string> beneath;
  };
  for (const Case& c : {Case{"PausePanel", Click("PauseBtn"), {"crack", "bar"}},
                        Case{"MissionFailPanel", Open("MissionFailPanel"), {"crack", "bar", "pad"}}}) {
    SCOPED_TRACE(c.panel);
    SceneTestContext game(Options());
    ASSERT_TRUE(game.Load("DerbyMode"));
    LevelReady("DerbyMode")(game);
    Show(game, "CrackPanel");
    c.open(game);
    const engine::UiFrame ui = engine::LayOutUi(game.world(), 1280, 720, [](engine::Vec3) {
      return std::optional<engine::UiPoint>(engine::UiPoint{640, 360});
    });
    size_t backdrop = ui.items.size();
    for (size_t i = 0; i < ui.items.size(); ++i)
      if (ui.items[i].objectName == std::string(c.panel) + " backdrop") backdrop = i;
    ASSERT_LT(backdrop, ui.items.size());
    std::set<std::string> beneath;
    for (size_t i = 0; i < ui.items.size(); ++i) {
      const engine::UiItem& item = ui.items[i];
      const bool crack = item.objectName.starts_with("Crack");
      const bool bar =
          item.objectName.find("HealthBar") != std::string::npos || item.objectName.starts_with("PositionPanel");
      if (!crack && !bar && !item.hold) continue;
      beneath.insert(crack ? "crack" : bar ? "bar" : "pad");
      EXPECT_LT(i, backdrop) << "'" << item.objectName << "' is drawn over " << c.panel;
    }
    EXPECT_EQ(beneath, c.beneath);
  }
}

// The bars over the derby's cars follow them across the screen, so a car beside the player puts its bar on the pads.
// Wherever a bar lands it lies beneath the HUD: drawn before every button and pad, and a press there reaches the
// button or pad, not the bar.
TEST(Layering, TheBarsOverTheCarsLieBeneathEveryButtonAndPad) {
  SceneTestContext game(Options());
  ASSERT_TRUE(game.Load("DerbyMode"));
  LevelReady("DerbyMode")(game);
  const engine::UiFrame hud = game.Ui();  // no camera: no bar over a car
  std::vector<std::string> controls;
  for (const engine::UiItem& item : hud.items)
    if (item.button || item.hold) controls.push_back(item.objectName);
  ASSERT_TRUE(std::find(controls.begin(), controls.end(), "BrakeControl") != controls.end());
  for (const std::string& name : controls) {
    SCOPED_TRACE(name);
    const engine::UiItem& control = *hud.Find(name);
    const float x = control.rect.x + control.rect.width / 2, y = control.rect.y + control.rect.height / 2;
    // Every car stands where its bar's centre lands on this control.
    const engine::UiFrame ui = engine::LayOutUi(game.world(), 1280, 720, [&](engine::Vec3) {
      return std::optional<engine::UiPoint>(engine::UiPoint{x, y});
    });
    // The layout with the camera differs from the one without only by what follows the world.
    std::vector<size_t> bars;
    size_t at = ui.items.size();
    for (size_t i = 0, j = 0; i < ui.items.size(); ++i) {
      const bool same = j < hud.items.size() && ui.items[i].objectName == hud.items[j].objectName;
      if (same && ui.items[i].objectName == name && (ui.items[i].button || ui.items[i].hold)) at = i;
      if (same)
        ++j;
      else
        bars.push_back(i);
    }
    ASSERT_GE(bars.size(), 3u) << "a bar for each car of arena 1";
    ASSERT_LT(at, ui.items.size());
    for (size_t bar : bars) EXPECT_LT(bar, at) << "'" << ui.items[bar].objectName << "' is drawn over " << name;
    const engine::UiItem* pressed = engine::PressableAt(ui, x, y);
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->objectName, name);
  }

  // A finger on the brake pad with a car's bar over it brakes.
  const engine::UiItem& brake = *hud.Find("BrakeControl");
  const float x = brake.rect.x + 10, y = brake.rect.y + 10;
  const engine::UiFrame ui = engine::LayOutUi(game.world(), 1280, 720, [&](engine::Vec3) {
    return std::optional<engine::UiPoint>(engine::UiPoint{x, y});
  });
  engine::InputRouter router(game.world());
  router.PointerDown(ui, x, y);
  EXPECT_TRUE(game.world().input().Held(engine::VehicleInput::kBrake));
  router.PointerUp(ui, x, y);
  EXPECT_FALSE(game.world().input().Held(engine::VehicleInput::kBrake));
}

// Roughly the advance of each letter of the game's font (DejaVu Sans Bold), in ems; a little wide, so a text
// that fits by this measure fits on the screen.
float Advance(char32_t c) {
  static constexpr float kLower[26] = {.68f, .72f, .60f, .72f, .68f, .44f, .72f, .72f, .35f, .35f, .67f, .35f, 1.05f,
                                       .72f, .69f, .72f, .72f, .50f, .60f, .48f, .72f, .66f, .93f, .66f, .66f, .58f};
  static constexpr float kUpper[26] = {.78f, .77f, .74f, .84f, .69f, .69f, .83f, .84f, .38f, .38f,  .78f, .66f, 1.0f,
                                       .84f, .86f, .74f, .86f, .78f, .72f, .69f, .82f, .78f, 1.12f, .78f, .74f, .70f};
  if (c >= 'a' && c <= 'z') return kLower[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kUpper[c - 'A'];
  if (c >= '0' && c <= '9') return 0.70f;
  if (c == ' ') return 0.35f;
  if (c == '%') return 1.01f;
  if (c < 0x80) return 0.5f;
  return c >= 0x2E80 ? 1.0f : 0.75f;  // CJK, or another script's letter
}

float WidthOf(std::string_view utf8, float px) {
  float ems = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    ems += Advance(c);
    i += n;
  }
  return ems * px;
}

// Where a text's letters land, wrapped to its box as the painter wraps it; empty when a word is wider than the box.
std::optional<engine::ScreenRect> InkOf(const engine::UiItem& text) {
  const float px = text.fontPixels, space = Advance(' ') * px;
  float widest = 0;
  int lines = 0;
  std::string_view rest = text.text;
  while (true) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    float width = 0;
    ++lines;
    for (size_t at = 0; at <= line.size();) {
      const size_t next = std::min(line.find(' ', at), line.size());
      const float word = WidthOf(line.substr(at, next - at), px);
      if (word > text.rect.width) return std::nullopt;
      if (width > 0 && width + space + word > text.rect.width) {
        widest = std::max(widest, width);
        width = word;
        ++lines;
      } else {
        width += (width > 0 ? space : 0) + word;
      }
      at = next + 1;
    }
    widest = std::max(widest, width);
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  const float height = px * (1.2f * static_cast<float>(lines) - 0.2f);
  float x = text.rect.x;
  if (text.align == engine::TextAlign::kCenter) x += (text.rect.width - widest) / 2;
  if (text.align == engine::TextAlign::kRight) x += text.rect.width - widest;
  return engine::ScreenRect{x, text.rect.y + (text.rect.height - height) / 2, widest, height};
}

bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool OnScreen(const engine::ScreenRect& r, float width, float height) {
  return r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= width + 0.5f && r.y + r.height <= height + 0.5f;
}

// The largest text size on the smallest screen players use: every text and button grown by half, each text
// within its box and on the screen, no text over another or over a button it is not on, no two buttons over
// each other.
TEST(Layering, TheLargestTextSizeLaysEveryScreenOutWithNothingCutOrCovered) {
  for (const Screen& s : Screens({{"UIScale", 150}})) {
    SCOPED_TRACE(std::string(s.what) + " in " + s.scene);
    SceneTestContext game(s.options);
    ASSERT_TRUE(game.Load(s.scene));
    if (s.reach) s.reach(game);
    const engine::UiFrame ui = game.Ui();
    ASSERT_FLOAT_EQ(ui.uiScale, 1.5f);
    auto* settings = game.world().GetService<engine::RenderSettings>();
    settings->uiScale = 1;
    const engine::UiFrame normal = game.Ui();
    settings->uiScale = 1.5f;
    std::map<std::string, float> normalFont;
    for (const engine::UiItem& item : normal.items)
      if (item.kind == engine::UiItemKind::kText) normalFont.emplace(item.objectName, item.fontPixels);

    // What lies under an open panel is the layering rule's: each panel's texts and buttons are weighed together.
    // So is what an overlay (an ad, the consent form) draws over the scene.
    std::map<const engine::UiItem*, int> group;
    int panels = 0;
    const engine::GameObject* overlay = nullptr;
    for (const engine::UiItem& item : ui.items) {
      const engine::GameObject* root = game.world().Find(item.objectName);
      while (root && root->parent()) root = root->parent();
      if (root && root->GetComponent<engine::ScreenOverlay>() && root != overlay) {
        overlay = root;
        ++panels;
      }
      if (item.objectName.ends_with(" backdrop") && !game.world().Find(item.objectName)) ++panels;
      group[&item] = panels;
    }
    std::vector<std::pair<const engine::UiItem*, engine::ScreenRect>> inks;
    std::vector<float> growth;
    for (const engine::UiItem& item : ui.items) {
      if (item.kind != engine::UiItemKind::kText || item.text.empty() || item.color.a <= 0) continue;
      SCOPED_TRACE(item.objectName + " \"" + item.text + "\"");
      growth.push_back(item.fontPixels / normalFont[item.objectName]);
      EXPECT_GE(growth.back(), 0.999f);
      EXPECT_LE(growth.back(), 1.501f);
      const std::optional<engine::ScreenRect> ink = InkOf(item);
      if (!ink) {
        ADD_FAILURE() << "a word is wider than its box of " << item.rect.width << " px";
        continue;
      }
      EXPECT_LE(ink->height, item.rect.height + 2) << "its lines are taller than their box";
      EXPECT_TRUE(OnScreen(*ink, 1280, 720)) << "off the screen";
      inks.emplace_back(&item, *ink);
    }
    // As large as the room allows, which crowded rows limit; but every screen's text grows where it has room.
    ASSERT_FALSE(growth.empty());
    EXPECT_GE(*std::max_element(growth.begin(), growth.end()), 1.25f) << "no text grew";
    for (size_t i = 0; i < inks.size(); ++i)
      for (size_t j = i + 1; j < inks.size(); ++j)
        if (group[inks[i].first] == group[inks[j].first]) {
          EXPECT_FALSE(Overlap(inks[i].second, inks[j].second))
              << "'" << inks[i].first->objectName << "' and '" << inks[j].first->objectName << "' overlap";
        }
    const std::vector<Reachable> buttons = ReachableItems(ui);
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_TRUE(OnScreen(buttons[i].rect, 1280, 720)) << "'" << buttons[i].name << "' is off the screen";
      for (size_t j = i + 1; j < buttons.size(); ++j)
        EXPECT_FALSE(Overlap(buttons[i].rect, buttons[j].rect))
            << "'" << buttons[i].name << "' and '" << buttons[j].name << "' overlap";
      const engine::GameObject* button = game.world().Find(buttons[i].name);
      const engine::UiItem* buttonItem = ui.Find(buttons[i].name);
      for (const auto& [text, ink] : inks) {
        const engine::GameObject* o = game.world().Find(text->objectName);
        if ((o && button && o->IsDescendantOf(*button)) || group[text] != group[buttonItem]) continue;
        EXPECT_FALSE(Overlap(ink, buttons[i].rect))
            << "'" << text->objectName << "' lies over '" << buttons[i].name << "'";
      }
    }
    // Nor does a larger text come over a picture it was clear of (an icon beside its caption).
    for (const auto& [text, ink] : inks) {
      const engine::UiItem* before = normal.Find(text->objectName, engine::UiItemKind::kText);
      const std::optional<engine::ScreenRect> normalInk = before ? InkOf(*before) : std::nullopt;
      if (!normalInk) continue;
      for (const engine::UiItem& picture : ui.items) {
        if (picture.kind != engine::UiItemKind::kImage || picture.button || group[&picture] != group[text]) continue;
        const engine::UiItem* was = normal.Find(picture.objectName, engine::UiItemKind::kImage);
        if (!was || Overlap(*normalInk, was->rect)) continue;
        EXPECT_FALSE(Overlap(ink, picture.rect))
            << "'" << text->objectName << "' grew over the picture '" << picture.objectName << "'";
      }
    }
  }
}

}  // namespace
}  // namespace airtime::test

// The game's look in a real window (run under xvfb-run), measured rather
// than compared with stored pictures: the chase view shows the bike at a fair
// size, no scene is one flat colour, and every picture an image of the menu
// pages sets is drawn (its rectangle changes when the picture is taken away).
// Pictures land in the build folder's art-out/.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/render/front_end.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/renderer.h"
#include "engine/vehicles/bike_controller.h"
#include "game/art/game_art.h"
#include "game/menu/graphics_setting.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

const std::filesystem::path kOut = AIRTIME_ART_TEST_OUT;

double ChangedShare(const engine::RgbaImage& a, const engine::RgbaImage& b, engine::ScreenRect r) {
  size_t changed = 0, total = 0;
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(a.height, static_cast<int>(r.y + r.height)); ++y)
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(a.width, static_cast<int>(r.x + r.width)); ++x) {
      const uint8_t *p = a.At(x, y), *q = b.At(x, y);
      changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40;
      ++total;
    }
  return total ? static_cast<double>(changed) / static_cast<double>(total) : 0;
}

// The share of the commonest colour (4 bits a channel) and the number of colours (5 bits).
std::pair<double, size_t> ColourSpread(const engine::RgbaImage& p) {
  std::map<uint32_t, size_t> coarse;
  std::map<uint32_t, bool> fine;
  for (size_t i = 0; i + 3 < p.pixels.size(); i += 4) {
    const uint8_t* c = &p.pixels[i];
    ++coarse[(c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4)];
    fine[(c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3)] = true;
  }
  size_t most = 0;
  for (const auto& [colour, n] : coarse) most = std::max(most, n);
  return {static_cast<double>(most) / static_cast<double>(p.pixels.size() / 4), fine.size()};
}

// Pixels darkened the way a modulative shadow darkens them (every channel to 45-85 %), inside `r`.
size_t CountShadowed(const engine::RgbaImage& lit, const engine::RgbaImage& shadowed, engine::ScreenRect r) {
  size_t n = 0;
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(lit.height, static_cast<int>(r.y + r.height)); ++y)
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(lit.width, static_cast<int>(r.x + r.width)); ++x) {
      const uint8_t *p = lit.At(x, y), *q = shadowed.At(x, y);
      bool all = true;
      for (int c = 0; c < 3 && all; ++c) {
        const double ratio = (q[c] + 1.0) / (p[c] + 1.0);
        all = p[c] > 30 && ratio > 0.45 && ratio < 0.85;
      }
      n += all;
    }
  return n;
}

SceneTestOptions WithKeys(std::vector<std::pair<std::string, int32_t>> keys) {
  SceneTestOptions options;
  options.keys = std::move(keys);
  return options;
}

class ArtWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::create_directories(kOut);
    frontEnd_ = engine::CreateWindowFrontEnd().release();
    frontEnd_->SetArt(CreateGameArt());
    engine::WindowSettings settings;
    settings.vsync = false;
    settings.cacheDir = kOut / "cache";
    opened_ = frontEnd_->Open(settings);
  }
  static void TearDownTestSuite() {
    delete frontEnd_;
    frontEnd_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(opened_) << "no window (is there an X display?)";
    ASSERT_TRUE(fe().drawsPictures());
  }

  engine::FrontEnd& fe() { return *frontEnd_; }
  // The menu covers itself while it starts; runs until the cover is gone.
  void PastTheCover(SceneTestContext& game) {
    Run(game, 0.5);
    for (int i = 0; i < 60 * 15 && game.IsActive("LoadingPanel"); ++i) Run(game, 1.0 / 60);
    Run(game, 0.5);
  }
  // Steps and draws, as the window loop does.
  void Run(SceneTestContext& game, double seconds) {
    for (int i = 0; i < std::max(1, static_cast<int>(seconds * 60)); ++i) {
      game.Frames(1);
      fe().Render(game.world());
    }
  }
  engine::RgbaImage Capture(SceneTestContext& game, const std::string& name = "") {
    fe().CaptureNextFrame();
    fe().Render(game.world());
    if (!name.empty()) {
      EXPECT_TRUE(fe().SaveScreenshot(kOut / (name + ".png")));
    }
    return fe().Picture();
  }
  // Every laid-out image with a picture: taken away, its rectangle changes.
  void ExpectPicturesDrawn(SceneTestContext& game, const std::string& page, bool expectPictures = true) {
    const engine::RgbaImage with = Capture(game, page);
    std::vector<engine::UiItem> pictures;
    // Buttons fall back to a frame without a picture of their own: only the other pictures can go.
    for (const engine::UiItem& item : fe().ui().items) {
      const bool frame = item.sprite == "ui/button" || item.sprite == "ui/level" || item.sprite == "ui/panel";
      if (!item.sprite.empty() && !frame && item.color.a > 0.1f && item.rect.width > 8) pictures.push_back(item);
    }
    if (expectPictures) {
      EXPECT_FALSE(pictures.empty()) << page << " shows no pictures";
    }
    for (const engine::UiItem& item : pictures) {
      engine::GameObject* o = game.world().Find(item.objectName);
      ASSERT_NE(o, nullptr) << item.objectName;
      auto* image = o->GetComponent<engine::Image>();
      const std::string sprite = image->sprite;
      image->sprite.clear();
      const engine::RgbaImage without = Capture(game);
      image->sprite = sprite;
      EXPECT_GT(ChangedShare(with, without, item.rect), 0.05)
          << page << ": '" << item.objectName << "' shows no picture for '" << sprite << "'";
    }
  }

  static engine::FrontEnd* frontEnd_;
  static bool opened_;
};

engine::FrontEnd* ArtWindowTest::frontEnd_ = nullptr;
bool ArtWindowTest::opened_ = false;

TEST_F(ArtWindowTest, TheChaseViewShowsTheBikeAtAFairSize) {
  SceneTestContext game(WithKeys({{"CurrentLevel", 1}}));
  ASSERT_TRUE(game.Load("2"));
  game.world().input().autopilot = true;
  Run(game, 4);
  const engine::RgbaImage with = Capture(game, "chase");
  engine::GameObject* bike = nullptr;
  for (engine::BikeController* c : game.world().FindObjectsOfType<engine::BikeController>()) bike = &c->gameObject();
  ASSERT_NE(bike, nullptr);
  // The bike and its rider away, the same moment drawn again: what changed is the bike.
  bike->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
  engine::GameObject* rider = &bike->transform().Find("Character")->gameObject();
  rider->SetActive(false);
  const engine::RgbaImage without = Capture(game);
  rider->SetActive(true);
  const double share =
      ChangedShare(with, without, {0, 0, static_cast<float>(with.width), static_cast<float>(with.height)});
  EXPECT_GT(share, 0.01) << "the bike covers too little of the chase view";
  EXPECT_LT(share, 0.25) << "the chase camera sits on top of the bike";
}

// The shadow map covers only the vehicles and riders near the camera and the receiver pass only the part
// of the screen their shadows can reach: the bike's shadow must still fall, whole, on the course beside it.
TEST_F(ArtWindowTest, TheBikeCastsItsShadowOnTheCourseBesideItOnHighAndMedium) {
  struct Case {
    int level;
    int graphics;
  };
  for (const Case c : {Case{1, 2}, Case{16, 2}, Case{1, 1}}) {
    SceneTestContext game(WithKeys({{"CurrentLevel", c.level},
                                    {"SelectedVehicle", 4},
                                    {"car1", 1},
                                    {"car2", 1},
                                    {"car3", 1},
                                    {"car4", 1},
                                    {std::string(kGraphicsKey), c.graphics}}));
    ASSERT_TRUE(game.Load("2"));
    game.world().input().autopilot = true;
    Run(game, 3);
    const std::string name = "shadow_level" + std::to_string(c.level) + "_graphics" + std::to_string(c.graphics);
    const engine::RgbaImage shadowed = Capture(game, name);
    auto* settings = game.world().GetService<engine::RenderSettings>();
    ASSERT_NE(settings, nullptr);
    settings->shadows = false;
    const engine::RgbaImage plain = Capture(game);
    const float w = static_cast<float>(plain.width), h = static_cast<float>(plain.height);
    // The chase camera keeps the bike in the middle of the lower half; its shadow falls beside it.
    const size_t near = CountShadowed(plain, shadowed, {w * 0.25f, h * 0.45f, w * 0.6f, h * 0.55f});
    const size_t all = CountShadowed(plain, shadowed, {0, 0, w, h});
    EXPECT_GT(near, 1500u) << name << ": no shadow beside the bike";
    EXPECT_GT(static_cast<double>(near), 0.8 * static_cast<double>(all)) << name << ": shadows far from the bike";
  }
}

TEST_F(ArtWindowTest, NoSceneIsOneFlatColour) {
  struct Case {
    const char* scene;
    int level;
    const char* name;
  };
  for (const Case& c : {Case{"1", 0, "garage"}, Case{"2", 1, "career1"}, Case{"2", 8, "career8"},
                        Case{"2", 16, "career16"}, Case{"3", 0, "freeride"}, Case{"4", 1, "racing1"}}) {
    SceneTestContext game(WithKeys({{"CurrentLevel", c.level}, {"CurrentLevelRacingNew", std::max(c.level, 1)}}));
    ASSERT_TRUE(game.Load(c.scene)) << c.name;
    Run(game, 2.5);
    if (c.level == 0) PastTheCover(game);
    const auto [commonest, colours] = ColourSpread(Capture(game, c.name));
    EXPECT_LT(commonest, 0.45) << c.name << ": one colour covers most of the frame";
    EXPECT_GT(colours, 300u) << c.name;
  }
}

TEST_F(ArtWindowTest, TheLoadingCoversSpinnerTurns) {
  SceneTestContext game(WithKeys({{"CurrentLevel", 1}}));
  ASSERT_TRUE(game.Load("1"));
  Run(game, 0.5);
  ASSERT_TRUE(game.IsActive("LoadingPanel"));
  const engine::RgbaImage first = Capture(game, "loading-cover");
  const engine::UiItem* spinner = fe().ui().Find("LoadingSpinner", engine::UiItemKind::kImage);
  ASSERT_NE(spinner, nullptr);
  const engine::ScreenRect area = spinner->rect;
  const float firstRotation = spinner->rotation;
  Run(game, 0.25);
  ASSERT_TRUE(game.IsActive("LoadingPanel"));
  const engine::RgbaImage later = Capture(game);
  const engine::UiItem* turned = fe().ui().Find("LoadingSpinner", engine::UiItemKind::kImage);
  ASSERT_NE(turned, nullptr);
  EXPECT_GT(ChangedShare(first, later, area), 0.05) << "the spinner looks the same a quarter second on (laid out at "
                                                    << firstRotation << " then " << turned->rotation << " degrees)";
  // Only the spinner moves on the cover: the rest of the screen stays as it was.
  EXPECT_LT(ChangedShare(first, later, {0, 0, area.x, static_cast<float>(first.height)}), 0.01);
}

TEST_F(ArtWindowTest, EveryPictureOfTheMenuPagesIsDrawn) {
  SceneTestContext game(WithKeys({{"CurrentLevel", 3}}));
  ASSERT_TRUE(game.Load("1"));
  PastTheCover(game);
  ExpectPicturesDrawn(game, "garage", false);
  ASSERT_TRUE(game.Click("SettingsBtn")) << game.lastError();
  Run(game, 0.5);
  ExpectPicturesDrawn(game, "settings");
  ASSERT_TRUE(game.Click("SettingsBackBtn")) << game.lastError();
  ASSERT_TRUE(game.Click("PlayBTN")) << game.lastError();
  Run(game, 0.5);
  ExpectPicturesDrawn(game, "modes");
  ASSERT_TRUE(game.Click("CareerModeBtn")) << game.lastError();
  Run(game, 0.5);
  ExpectPicturesDrawn(game, "career-levels");
}

}  // namespace
}  // namespace airtime::test

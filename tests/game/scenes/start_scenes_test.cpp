#include <gtest/gtest.h>

#include "engine/ui/material.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"
#include "game/menu/main_menu_manager.h"
#include "game/progress/progress_keys.h"
#include "game/scenes/save_notice.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

TEST(StartScenes, TheSplashMovesOnToTheMenuWhichPaysFirstRunCoinsOnce) {
  SceneTestContext game;
  ASSERT_TRUE(game.Load("0"));
  game.Seconds(7.5);
  EXPECT_EQ(game.world().activeScene().name, "MainMenu");
  EXPECT_EQ(game.TextOf("TotalCoins"), "2000");
  // 150 differs from the first run's 2000, so paying the coins a second time would show.
  game.store().SetInt(kTotalPoints, 150);
  ASSERT_TRUE(game.Load("MainMenu"));
  game.Frames(1);
  EXPECT_EQ(game.TextOf("TotalCoins"), "150") << "a second menu start keeps the balance";
  EXPECT_TRUE(game.Click("ExitBtnClick"));
  EXPECT_TRUE(game.Click("ExitYesClick"));
  EXPECT_TRUE(game.world().quitRequested());
}

// The garage and the level share each bike's paint, so a recolour shows on the road.
TEST(StartScenes, TheBikeRiddenInALevelWearsThePaintChosenInTheGarage) {
  SceneTestOptions options;
  options.keys = {{"car1", 1}, {std::string(kSelectedVehicle), 1}, {std::string(kCurrentLevel), 1}};
  SceneTestContext game(std::move(options));
  ASSERT_TRUE(game.Load("MainMenu"));
  game.Frames(1);
  MainMenuManager* menu = MainMenuManager::instance.Get();
  ASSERT_TRUE(menu);
  // Matches the SelectedVehicle stored above, so the bike painted here is the one both levels
  // spawn.
  menu->currentVehicle = 1;
  menu->ChangeColor(3);
  const engine::Color painted = menu->Colors[3];
  for (const char* scene : {"2", "SecondMode"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(game.Load(scene));
    game.Frames(2);
    engine::GameObject* bike = game.world().FindWithTag("Player");
    ASSERT_TRUE(bike);
    const auto* look = bike->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(look && look->material);
    EXPECT_EQ(look->material->GetColor("_SpecColor"), painted);
  }
}

// A player whose progress is not being saved is told so on screen, in every scene, and only then.
TEST(SaveNotice, ShowsOverEverySceneWhileProgressIsNotSaved) {
  for (bool saves : {true, false}) {
    SceneTestOptions options;
    options.storeSaves = saves;
    options.keys = {{"TotalPoints", 4321}};
    SceneTestContext game(options);
    ASSERT_TRUE(game.Load("MainMenu"));
    game.Frames(2);
    EXPECT_EQ(game.IsActive("ProgressNotSaved"), !saves) << "saves " << saves;
    ASSERT_TRUE(game.Load("DerbyMode"));
    game.Frames(2);
    EXPECT_EQ(game.IsActive("ProgressNotSaved"), !saves) << "saves " << saves << ", after a scene load";
    if (!saves) {
      const engine::GameObject* text = game.world().Find("ProgressNotSavedText");
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->GetComponent<engine::Text>()->text, SaveNotice::kText);
    }
  }
}

}  // namespace
}  // namespace airtime::test

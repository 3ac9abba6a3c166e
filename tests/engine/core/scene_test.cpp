/*
 * Runs a real World through scene loads, template instantiation, object lookups, button presses
 * and service registration. The fixture only registers builder functions, so no object exists
 * until a test loads a scene. LoadSceneNow swaps scenes before it returns, while LoadScene and
 * LoadSceneAsync leave the old scene in place until later calls to Step. The services test at the
 * end builds its own World and needs no scene.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace airtime::test {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using engine::World;

struct Marker : engine::Component {
  int destroyed = 0;
  // Points at a count held outside the component, because the component is gone by the time a test
  // reads it. Null means that nobody is counting.
  int* destroyCounter = nullptr;
  void OnDestroy() override {
    if (destroyCounter) ++*destroyCounter;
  }
};

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    world.scenes().Register(0, "Splash", [](World& w) {
      GameObject& keeper = w.CreateObject("AdsCallerManager");
      // Takes the object out of the fate of its scene: after the move to MainMenu it is still
      // found, while Logo is not.
      w.DontDestroyOnLoad(keeper);
      w.CreateObject("Logo");
    });
    world.scenes().Register(1, "MainMenu", [](World& w) {
      GameObject& coins = w.CreateObject("Coins");
      coins.SetTag("HUD");
      coins.AddComponent<engine::Text>().text = "2000";
      GameObject& hidden = w.CreateObject("LoadingPanel");
      // Exists but is inactive, so the lookup tests can tell "not there" from "there but hidden".
      hidden.SetActive(false);
    });
    world.templates().Register("Bike", [](World& w) -> GameObject& {
      GameObject& root = w.CreateObject("Bike");
      root.SetTag("Player");
      // The offset along local z makes the wheel's world position depend on the bike's rotation as
      // well as its position.
      w.CreateObject("Wheel", &root).transform().SetLocalPosition({0, 0, 1});
      root.AddComponent<Marker>();
      return root;
    });
  }
  World world;
};

TEST_F(Scenes, LoadTakesEffectAtTheEndOfTheFrameAndKeepsPersistentObjects) {
  world.LoadSceneNow("Splash");
  struct LoadsThenWorks : engine::Component {
    bool ranAfterLoadCall = false;
    void Update() override {
      world().LoadScene(1);
      ranAfterLoadCall = world().Find("Logo") != nullptr;
    }
  };
  // Logo belongs to Splash and is not persistent, so the component that asks for the load is
  // itself destroyed by it.
  auto& loader = world.Find("Logo")->AddComponent<LoadsThenWorks>();
  // After Step the plain reference would dangle. The handle can still be asked, and turns false
  // once its component is gone.
  engine::Handle<LoadsThenWorks> h(&loader);
  world.Step();
  EXPECT_FALSE(h) << "the old scene is gone after the frame";
  EXPECT_EQ(world.activeScene().name, "MainMenu");
  EXPECT_EQ(world.activeScene().buildIndex, 1);
  EXPECT_NE(world.Find("AdsCallerManager"), nullptr);
  EXPECT_EQ(world.Find("Logo"), nullptr);
  EXPECT_NE(world.Find("Coins"), nullptr);
}

TEST_F(Scenes, AsyncLoadIsDoneOnALaterFrameAndObservable) {
  world.LoadSceneNow(0);
  auto op = world.LoadSceneAsync("MainMenu");
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone());
  // The first Step leaves Splash active and the operation pending; the second one completes the
  // switch.
  world.Step();
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(world.activeScene().name, "Splash");
  world.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(world.activeScene().name, "MainMenu");
}

TEST_F(Scenes, UnknownSceneIsAnErrorNamingWhatExists) {
  engine::LogCapture log;
  world.LoadSceneNow(0);
  // An unknown name gives false and an unknown index gives a null operation. Neither leaves a load
  // pending, so the Step below keeps Splash.
  EXPECT_FALSE(world.LoadScene("DerbyMode"));
  EXPECT_EQ(world.LoadSceneAsync(7), nullptr);
  world.Step();
  EXPECT_EQ(world.activeScene().name, "Splash");
  EXPECT_TRUE(log.Contains("Scene 'DerbyMode' asked for; the build has: 0 Splash, 1 MainMenu"));
}

TEST_F(Scenes, UnloadRunsDestroyHooksOfTheOldScene) {
  int destroyed = 0;
  world.LoadSceneNow(0);
  GameObject* bike = world.Instantiate("Bike", {1, 2, 3}, Quat::Identity());
  ASSERT_NE(bike, nullptr);
  bike->GetComponent<Marker>()->destroyCounter = &destroyed;
  // No Step follows, so the old scene's OnDestroy hooks must have run, once each, before this call
  // returns.
  world.LoadSceneNow(1);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Scenes, TemplatesInstantiateAtAPoseUnderAParent) {
  world.LoadSceneNow(1);
  GameObject& holder = world.CreateObject("Holder");
  holder.transform().SetPosition({10, 0, 0});
  // The pose is in world space even with a parent. The holder stands at x = 10 and the bike is
  // asked for at x = 10, so its local x is 0.
  GameObject* bike = world.Instantiate("Bike", {10, 5, 0}, Quat::Euler(0, 90, 0), &holder);
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(bike->parent(), &holder);
  Vec3 p = bike->transform().position();
  EXPECT_NEAR(p.y, 5, 1e-5);
  EXPECT_NEAR(bike->transform().localPosition().x, 0, 1e-5);
  // The wheel is one unit ahead of the bike, which faces +X.
  Vec3 wheel = bike->transform().Find("Wheel")->position();
  // A yaw of 90 degrees turns local +Z to world +X, so the wheel's local (0, 0, 1) lands at x = 10
  // + 1 = 11.
  EXPECT_NEAR(wheel.x, 11, 1e-5);
  EXPECT_TRUE(bike->GetComponent<Marker>()->isActiveAndEnabled());

  engine::LogCapture log;
  EXPECT_EQ(world.Instantiate("Car", {}, Quat::Identity()), nullptr);
  EXPECT_TRUE(log.Contains("Template 'Car' asked for; known templates: Bike"));
}

TEST_F(Scenes, FindByNameTagAndTypeSeeOnlyActiveObjects) {
  world.LoadSceneNow(1);
  EXPECT_EQ(world.Find("LoadingPanel"), nullptr);
  EXPECT_NE(world.FindIncludingInactive("LoadingPanel"), nullptr);
  EXPECT_EQ(world.FindWithTag("HUD")->name(), "Coins");
  EXPECT_EQ(world.FindObjectOfType<engine::Text>()->text, "2000");
  // Coins holds the scene's only HUD tag and only Text, so hiding it empties both lookups; passing
  // true brings the inactive Text back.
  world.Find("Coins")->SetActive(false);
  EXPECT_EQ(world.FindWithTag("HUD"), nullptr);
  EXPECT_EQ(world.FindObjectOfType<engine::Text>(), nullptr);
  EXPECT_NE(world.FindObjectOfType<engine::Text>(true), nullptr);
}

TEST_F(Scenes, ButtonsPressOnlyWhenActiveAndInteractable) {
  world.LoadSceneNow(1);
  int presses = 0;
  auto addButton = [&](const char* name, bool active, bool interactable) {
    GameObject& o = world.CreateObject(name);
    auto& b = o.AddComponent<engine::Button>();
    b.interactable = interactable;
    b.AddListener([&presses] { ++presses; });
    o.SetActive(active);
  };
  // The hidden button is created first, so a search that stopped at the first matching name would
  // fail here.
  addButton("NextBTN", false, true);  // on a hidden panel
  addButton("NextBTN", true, true);   // the active one is meant
  addButton("Locked", true, false);
  std::string error;
  EXPECT_TRUE(engine::PressButton(world, "NextBTN", &error));
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(engine::PressButton(world, "Locked", &error));
  EXPECT_EQ(error, "button 'Locked' is active but not interactable");
  EXPECT_FALSE(engine::PressButton(world, "Missing", &error));
  EXPECT_EQ(error, "no active button named 'Missing'");
  // Still 1: the refused presses did not reach a listener.
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace airtime::test

namespace airtime::test {
namespace {

// Clock and Counter have the same layout, a single int, so only their types can keep the two
// services apart.
struct Clock {
  int ticks = 0;
};
struct Counter {
  int count = 0;
};

// Services are found by their type; putting one in again replaces it, and
// another type is never mistaken for it.
TEST(Services, TheLatestServiceOfATypeIsTheOneFound) {
  engine::World world;
  EXPECT_EQ(world.GetService<Clock>(), nullptr);
  Clock first, second;
  // An external service stays owned by the caller, here a local variable. AddService below takes
  // over a unique_ptr and returns a reference to the object it now holds.
  world.SetExternalService(&first);
  EXPECT_EQ(world.GetService<Clock>(), &first);
  EXPECT_EQ(world.GetService<Counter>(), nullptr);
  world.SetExternalService(&second);
  EXPECT_EQ(world.GetService<Clock>(), &second);
  Counter& owned = world.AddService(std::make_unique<Counter>());
  EXPECT_EQ(world.GetService<Counter>(), &owned);
  EXPECT_EQ(world.GetService<Clock>(), &second);
}

}  // namespace
}  // namespace airtime::test

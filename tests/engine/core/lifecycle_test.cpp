/*
 * Checks when a World calls the hooks of its components and when handles to destroyed things
 * become empty. Most tests give Spy components a shared journal, drive the world with Step,
 * SetActive, SetEnabled or Destroy, and compare the journal with the exact expected order. Changes
 * made by hand between steps show which hooks run at once and which wait for the next frame. The
 * FrameLists tests use Toggler to alter another component while updates are running, and the
 * Handles tests follow references past scene loads and the end of a world.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/engine/core/spy.h"

namespace airtime::test {
namespace {

using engine::GameObject;
using engine::World;
using ::testing::ElementsAre;

// A scene of two objects where the first one's Awake looks for the second.
struct FindsOther : engine::Component {
  bool found = false;
  // The result is stored and not asserted here, so the test can check it once the load has
  // finished. B is created after the object that holds this component, so a hook run at creation
  // time would not find it.
  void Awake() override { found = world().Find("B") != nullptr; }
};

TEST(Lifecycle, SceneLoadRunsEveryAwakeBeforeAnyStartThenUpdatesInOrder) {
  // Declared before the world and so destroyed after it, which keeps the address held by the spies
  // valid for as long as they live.
  Journal j;
  World world;
  FindsOther* finder = nullptr;
  world.scenes().Register(0, "S", [&](World& w) {
    GameObject& a = w.CreateObject("A");
    a.AddComponent<Spy>(&j, "a");
    finder = &a.AddComponent<FindsOther>();
    w.CreateObject("B").AddComponent<Spy>(&j, "b");
  });
  ASSERT_TRUE(world.LoadSceneNow(0));
  EXPECT_TRUE(finder->found) << "Awake runs after every object of the scene exists";
  // Awake and OnEnable run as a pair for each component, not as two passes over the scene. No
  // Start appears yet, because it waits for the first step.
  EXPECT_THAT(j, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"));
  j.clear();
  world.Step();
  // Each hook goes through all the components before the next hook begins, so b.Start comes before
  // a.FixedUpdate.
  EXPECT_THAT(j, ElementsAre("a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                             "a.LateUpdate", "b.LateUpdate"));
}

TEST(Lifecycle, InactiveObjectWakesOnFirstActivationAndEnablePairsWithDisable) {
  Journal j;
  World world;
  GameObject& parent = world.CreateObject("P");
  GameObject& child = world.CreateObject("C", &parent);
  // Only the parent is switched off. The child stays active in itself but not in the hierarchy,
  // and that is enough to hold back its hooks.
  parent.SetActive(false);
  auto& spy = child.AddComponent<Spy>(&j, "c");
  EXPECT_TRUE(j.empty()) << "no hook while inactive in the hierarchy";
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());

  parent.SetActive(true);
  world.Step();
  spy.SetEnabled(false);
  world.Step();
  spy.SetEnabled(true);
  parent.SetActive(false);
  parent.SetActive(true);
  // The first step gives Start to LateUpdate and the step while disabled adds nothing. The last
  // four entries come from the disable, the enable and the parent going off and on. Awake and
  // Start do not run again.
  EXPECT_THAT(For(j, "c"), ElementsAre("Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "OnDisable",
                                       "OnEnable", "OnDisable", "OnEnable"));
}

TEST(Lifecycle, DisabledComponentStillWakesButNeverStartsUntilEnabled) {
  Journal j;
  World world;
  GameObject& o = world.CreateObject("O");
  o.SetActive(false);
  auto& spy = o.AddComponent<Spy>(&j, "s");
  // Disabled while its object is still inactive, so the component has not woken yet. Activating
  // the object then runs Awake alone, and OnEnable and Start wait for the component's own switch.
  spy.SetEnabled(false);
  o.SetActive(true);
  world.Step();
  EXPECT_THAT(j, ElementsAre("s.Awake"));
  spy.SetEnabled(true);
  world.Step();
  EXPECT_THAT(For(j, "s"), ElementsAre("Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"));
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
  Journal j;
  World world;
  GameObject& root = world.CreateObject("Root");
  GameObject& kid = world.CreateObject("Kid", &root);
  root.AddComponent<Spy>(&j, "r");
  kid.AddComponent<Spy>(&j, "k");
  // Destroys the root during its own Update; the rest of the frame still runs.
  struct Killer : engine::Component {
    // The result of the search is used without a null check, which holds because the test makes a
    // single step. In a second step Root would be gone.
    void Update() override { world().Destroy(*world().FindIncludingInactive("Root")); }
  };
  // Created last, so its Update runs after those of Root and Kid. The proof that destruction waits
  // is their LateUpdate, which still follows in the same frame.
  world.CreateObject("Killer").AddComponent<Killer>();
  world.Step();
  EXPECT_THAT(For(j, "r"), ElementsAre("Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "OnDisable",
                                       "OnDestroy"));
  EXPECT_THAT(For(j, "k"), ElementsAre("Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "OnDisable",
                                       "OnDestroy"));
  EXPECT_EQ(world.FindIncludingInactive("Kid"), nullptr);
  // Only the Killer object is left; Kid went with its parent.
  EXPECT_EQ(world.ObjectCount(), 1u);
}

TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
  Journal j;
  World world;
  GameObject& o = world.CreateObject("O");
  auto& spy = o.AddComponent<Spy>(&j, "s");
  engine::Handle<Spy> h(&spy);
  // Called between frames, before the spy has started. It still gets one whole frame, Start
  // included, and only then OnDisable and OnDestroy.
  world.Destroy(spy);
  EXPECT_TRUE(h) << "alive until the end of the frame";
  world.Step();
  EXPECT_FALSE(h);
  EXPECT_EQ(o.GetComponent<Spy>(), nullptr);
  EXPECT_THAT(For(j, "s"), ElementsAre("Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "OnDisable",
                                       "OnDestroy"));
}

TEST(Lifecycle, NeverAwokenComponentGetsNoDestroyHook) {
  Journal j;
  World world;
  GameObject& o = world.CreateObject("O");
  o.SetActive(false);
  o.AddComponent<Spy>(&j, "s");
  world.Destroy(o);
  world.Step();
  // OnDestroy is the partner of Awake: a component that did not wake leaves no entry at all, even
  // though its object is removed.
  EXPECT_TRUE(j.empty());
}

TEST(Lifecycle, ThrowingHookIsLoggedWithNamesAndTheFrameGoesOn) {
  struct Faulty : engine::Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  engine::LogCapture log;
  Journal j;
  World world;
  world.CreateObject("Broken").AddComponent<Faulty>();
  // Created after the faulty object, so its entries show that the walk went on past the exception.
  world.CreateObject("Fine").AddComponent<Spy>(&j, "f");
  world.Step();
  EXPECT_TRUE(log.Contains("Update of"));
  // Searching for two separate pieces leaves open what the message puts between the hook and the
  // type name.
  EXPECT_TRUE(log.Contains("Faulty on 'Broken' threw: boom"));
  EXPECT_THAT(For(j, "f"), ::testing::Contains("LateUpdate"));
}

TEST(Lifecycle, ApplicationPauseReachesAwakeComponentsOnActiveObjectsOnly) {
  Journal j;
  World world;
  world.CreateObject("On").AddComponent<Spy>(&j, "on");
  auto& disabled = world.CreateObject("Disabled").AddComponent<Spy>(&j, "dis");
  disabled.SetEnabled(false);
  GameObject& off = world.CreateObject("Off");
  off.SetActive(false);
  off.AddComponent<Spy>(&j, "off");
  // Drops the Awake and OnEnable entries from the setup, so the journal holds only what the pause
  // calls add.
  j.clear();
  world.SetApplicationPaused(true);
  world.SetApplicationPaused(true);  // no repeat
  world.SetApplicationPaused(false);
  // A disabled component on an active object is still told, while one on an inactive object is
  // not. The second call with the same value adds nothing.
  EXPECT_THAT(j, ElementsAre("on.Pause", "dis.Pause", "on.Resume", "dis.Resume"));
}

TEST(Lifecycle, FixedStepsFollowScaledTime) {
  struct Counter : engine::Component {
    int fixed = 0, frames = 0;
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++frames; }
  };
  World world;
  auto& c = world.CreateObject("C").AddComponent<Counter>();
  for (int i = 0; i < 60; ++i) world.Step();
  EXPECT_EQ(c.fixed, 60);
  world.SetTimeScale(0.5f);
  for (int i = 0; i < 60; ++i) world.Step();
  // At half speed a fixed step falls due on every second frame, so 60 frames add 30 to the first
  // 60.
  EXPECT_EQ(c.fixed, 90);
  world.SetTimeScale(0);
  for (int i = 0; i < 60; ++i) world.Step();
  EXPECT_EQ(c.fixed, 90) << "no step at time scale 0";
  EXPECT_EQ(c.frames, 180) << "frames still run";
  // Scaled time is 1 + 0.5 + 0 seconds for the three runs of 60 frames, while unscaled time counts
  // the full second of each.
  EXPECT_NEAR(world.time().time, 1.5, 1e-6);
  EXPECT_NEAR(world.time().unscaledTime, 3.0, 1e-6);
}

// The frame walks lists of live, started components: changes made during a
// walk must take effect as in a walk over every component in creation order.
struct Toggler : engine::Component {
  Journal* journal = nullptr;
  std::string id;
  engine::Component* target = nullptr;
  bool enable = false;
  // Writes its entry first and then switches the target, so the journal shows whether the target
  // still ran later in the same walk. With no target it only records.
  void Update() override {
    journal->push_back(id + ".Update");
    if (target) target->SetEnabled(enable);
  }
};

// Inherits its Update from a game class, not from Component.
struct InheritsUpdate : Toggler {};

TEST(FrameLists, ChangesDuringAWalkAndReEnablingKeepCreationOrder) {
  struct Case {
    const char* what;
    bool enable;  // what the first component does to the last
    bool lastStartsDisabled;
    // The journal expected from the measured second step, in order of creation.
    std::vector<std::string> frame;
  };
  const Case cases[] = {
      {"disabled by an earlier one: skipped this frame", false, false, {"a.Update", "b.Update"}},
      {"enabled again by an earlier one: runs this frame", true, true, {"a.Update", "b.Update", "c.Update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Journal j;
    World world;
    auto& a = world.CreateObject("A").AddComponent<Toggler>();
    auto& b = world.CreateObject("B").AddComponent<InheritsUpdate>();
    auto& last = world.CreateObject("C").AddComponent<Toggler>();
    // The pair for b has its type written out because &b is a pointer to the derived struct; the
    // list needs one element type for all three pairs.
    for (auto [t, id] : {std::pair{&a, "a"}, std::pair<Toggler*, const char*>{&b, "b"}, std::pair{&last, "c"}}) {
      t->journal = &j;
      t->id = id;
    }
    world.Step();  // every Start has run
    if (c.lastStartsDisabled) last.SetEnabled(false);
    // Set only after the first step, or the first component would already have switched the last
    // one during the warm-up frame.
    a.target = &last;
    a.enable = c.enable;
    j.clear();
    world.Step();
    EXPECT_EQ(j, c.frame);
  }
}

TEST(FrameLists, AComponentEnabledAgainRunsInItsCreationPlace) {
  Journal j;
  World world;
  std::vector<Toggler*> t;
  for (const char* id : {"a", "b", "c"}) {
    t.push_back(&world.CreateObject(id).AddComponent<Toggler>());
    t.back()->journal = &j;
    t.back()->id = id;
  }
  world.Step();
  t[0]->gameObject().SetActive(false);
  t[1]->SetEnabled(false);
  world.Step();
  // The two are switched back on in the reverse of their creation order. A list that simply
  // appended them would now run c, b, a.
  t[1]->SetEnabled(true);
  t[0]->gameObject().SetActive(true);
  j.clear();
  world.Step();
  EXPECT_THAT(j, ElementsAre("a.Update", "b.Update", "c.Update"));
  // Destroyed while on the lists: gone from them at the end of the frame.
  world.Destroy(t[1]->gameObject());
  // The destroyed object may still update during this step, so the journal is cleared after it and
  // the order is read from the next one.
  world.Step();
  j.clear();
  world.Step();
  EXPECT_THAT(j, ElementsAre("a.Update", "c.Update"));
}

TEST(Handles, EmptyAfterDestroyAcrossScenesAndWorlds) {
  // Both handles are declared outside the block so that they outlive the world whose objects they
  // refer to.
  engine::Handle<GameObject> fromOldWorld;
  engine::Handle<engine::Component> componentFromOldWorld;
  {
    World first;
    GameObject& o = first.CreateObject("O");
    fromOldWorld = &o;
    componentFromOldWorld = &o.AddComponent<FindsOther>();
    EXPECT_EQ(fromOldWorld->name(), "O");
  }
  World second;
  // The new world reuses the same slots; old handles must not see new objects.
  for (int i = 0; i < 8; ++i) second.CreateObject("N").AddComponent<FindsOther>();
  EXPECT_FALSE(fromOldWorld);
  EXPECT_FALSE(componentFromOldWorld);

  second.scenes().Register(0, "A", [](World& w) { w.CreateObject("InA"); });
  second.scenes().Register(1, "B", [](World& w) { w.CreateObject("InB"); });
  second.LoadSceneNow(0);
  engine::Handle<GameObject> inA = second.Find("InA");
  EXPECT_TRUE(inA);
  // Loading another scene empties the handle at once, with no step in between, unlike a Destroy
  // call.
  second.LoadSceneNow(1);
  EXPECT_FALSE(inA);
  EXPECT_EQ(inA.Get(), nullptr);
}

TEST(Handles, CheckedCastRefusesTheWrongType) {
  World world;
  // The handle is typed as the base class, so the cast has to look at the real type of the object.
  // A mismatch gives an empty handle and not a wrong pointer.
  engine::Handle<engine::Component> c = &world.CreateObject("O").AddComponent<FindsOther>();
  EXPECT_TRUE(engine::HandleCast<FindsOther>(c));
  EXPECT_FALSE(engine::HandleCast<Spy>(c));
}

}  // namespace
}  // namespace airtime::test

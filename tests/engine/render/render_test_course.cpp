#include "tests/engine/render/render_test_course.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/arabic_shaper.h"
#include "engine/ui/button.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/particle_effect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"

namespace engine::render_test {
namespace {

// Positions along Z where the ramp begins and ends and where the jump comes down. The start deck
// and ramp meshes are placed to match, so change them together.
constexpr float kRampStart = 15, kRampEnd = 27, kLanding = 45;
constexpr float kDeck = 3.0f;
// Rise per unit of Z at 14 degrees, about 0.249, so the 12 unit ramp climbs about 2.99. It is
// const and not constexpr because std::tan is not a constant expression here.
const float kRampSlope = std::tan(14 * kDeg2Rad);

// Height of the bike's centre over the course, and its pitch (degrees, nose up negative).
std::pair<float, float> Ride(float z) {
  const float ride = kDeck + 0.6f;
  if (z < kRampStart) return {ride, 0};
  if (z < kRampEnd) return {ride + (z - kRampStart) * kRampSlope, -14};
  if (z < kLanding) {
    // Runs from 0 at the lip to 1 at the landing.
    float t = (z - kRampEnd) / (kLanding - kRampEnd);
    float lip = ride + (kRampEnd - kRampStart) * kRampSlope;
    // A straight line from the lip down to ride height plus a hump that is zero at both ends, so
    // the height stays continuous. Halfway: 6.59 + 2 - 1.50 = 7.10, with the pitch passing through
    // 0 on its way from -14 to 14.
    return {lip + (1 - t) * t * 8 - t * (lip - ride), -14 + 28 * t};
  }
  return {ride, 0};
}

class RideAlong : public Component {
 public:
  float speed = 9;
  void Update() override {
    // Stops at z = 80, short of the landing deck's end at 82. Height and pitch are derived from z
    // alone, so moving the bike back along Z is enough to restart the ride.
    float z = std::min(transform().position().z + speed * time().deltaTime, 80.0f);
    auto [y, pitch] = Ride(z);
    transform().SetPosition({0, y, z});
    transform().SetEulerAngles({pitch, 0, 0});
  }
};

class FollowCamera : public Component {
 public:
  Handle<GameObject> target;
  // Done in LateUpdate so that it follows the position the bike's Update set in the same frame;
  // reading it earlier could trail by a frame.
  void LateUpdate() override {
    if (!target) return;
    Vec3 p = target->transform().position();
    transform().SetPosition(p + Vec3{2.5f, 3.2f, -8.5f});
    transform().LookAt(p + Vec3{0, 0.6f, 6});
  }
};

class SkyTurner : public Component {
 public:
  MaterialRef sky;
  void Update() override {
    // Four degrees per second, a full turn in 90 seconds, wrapped so the stored angle does not
    // grow. The angle lives in the material itself, which is why BuildCourse sets it back to 0.
    if (sky) sky->SetFloat("_Rotation", WrapDegrees(sky->GetFloat("_Rotation") + 4 * time().deltaTime));
  }
};

// The HUD's behaviour: the countdown label and the pause panel's buttons.
class CourseHud : public Component {
 public:
  float timer = 90;
  Handle<Text> TimeShow;
  Handle<GameObject> pausePanel;
  Handle<GameObject> pauseButton;
  Handle<RideAlong> bike;

  void Update() override {
    timer = std::max(0.0f, timer - time().deltaTime);
    if (!TimeShow) return;
    // Truncates to whole seconds, so 89.9 shows as 01:29. The colour test uses the unrounded time
    // and turns red just below 15.
    int whole = static_cast<int>(timer);
    TimeShow->text = fmt::format("{:02}:{:02}", whole / 60, whole % 60);
    TimeShow->color = timer < 15 ? Color::Red() : Color::Green();
  }
  // Exact counterpart of Resume: the panel and the pause button swap visibility, and time stops.
  // Anything added here needs undoing there.
  void Pause() {
    if (pausePanel) pausePanel->SetActive(true);
    if (pauseButton) pauseButton->SetActive(false);
    world().SetTimeScale(0);
  }
  void Resume() {
    if (pausePanel) pausePanel->SetActive(false);
    if (pauseButton) pauseButton->SetActive(true);
    world().SetTimeScale(1);
  }
  void Restart() {
    if (bike) bike->transform().SetPosition({0, kDeck + 0.6f, -10});
    timer = 90;
    // Ends through Resume, because Restart is pressed from the pause panel with time stopped;
    // without it the timer would be reset but the panel would stay open.
    Resume();
  }
};

GameObject& Box(World& world, const char* name, Vec3 position, Vec3 size, Color color, GameObject* parent = nullptr,
                MeshShape shape = MeshShape::kBox) {
  GameObject& o = world.CreateObject(name, parent);
  // Local to the parent, or a world position when there is none. The object gets a renderer but no
  // collider.
  o.transform().SetLocalPosition(position);
  auto& r = o.AddComponent<MeshRenderer>();
  r.shape = shape;
  r.size = size;
  r.color = color;
  return o;
}

RectTransform& Rect(GameObject& o) { return o.AddComponent<RectTransform>(); }

Text& Label(World& world, const char* name, GameObject& parent, std::string text, int size, Color color) {
  GameObject& o = world.CreateObject(name, &parent);
  // Fills the parent's rectangle, so the caller sizes the parent and not the label.
  Rect(o).Stretch();
  auto& t = o.AddComponent<Text>();
  t.text = std::move(text);
  t.fontSize = size;
  t.color = color;
  return t;
}

GameObject& Panel(World& world, const char* name, GameObject* parent, Color color, UiPoint anchor, UiPoint size,
                  UiPoint position) {
  GameObject& o = world.CreateObject(name, parent);
  Rect(o).Place(anchor, size, position);
  o.AddComponent<Image>().color = color;
  return o;
}

template <class F>
GameObject& PanelButton(World& world, const char* name, GameObject& parent, const char* label, UiPoint position,
                        F onClick) {
  // Anchored at the top centre of the parent, with y growing downward, so stacked buttons differ
  // only in their y offset.
  GameObject& o = Panel(world, name, &parent, {0.16f, 0.42f, 0.78f, 1}, {0.5f, 0}, {360, 72}, position);
  o.AddComponent<Button>().AddListener(onClick);
  Label(world, (std::string(name) + "Label").c_str(), o, label, 34, Color::White());
  return o;
}

void BuildBike(World& world, GameObject& bike) {
  const Color black{0.08f, 0.08f, 0.09f, 1};
  Box(world, "Frame", {0, 0, 0}, {0.5f, 0.55f, 1.8f}, {0.85f, 0.12f, 0.1f, 1}, &bike);
  for (float z : {-0.8f, 0.8f}) {
    GameObject& wheel = Box(world, z < 0 ? "RearWheel" : "FrontWheel", {0, -0.35f, z}, {0.85f, 0.22f, 0.85f}, black,
                            &bike, MeshShape::kCylinder);
    // The cylinder's axis is its Y side, 0.22 thick; a quarter turn about Z lays it along X, like
    // an axle.
    wheel.transform().SetLocalEulerAngles({0, 0, 90});
  }
  Box(world, "Rider", {0, 0.65f, -0.15f}, {0.45f, 1.0f, 0.45f}, {0.15f, 0.3f, 0.8f, 1}, &bike, MeshShape::kCapsule);
  Box(world, "Helmet", {0, 1.3f, -0.05f}, {0.38f, 0.38f, 0.38f}, Color::White(), &bike, MeshShape::kSphere);
  GameObject& boost = world.CreateObject("BoostFx", &bike);
  boost.transform().SetLocalPosition({0, 0, -1.0f});
  boost.AddComponent<ParticleEffect>().kind = ParticleKind::kBoost;

  // The health bar floats over the bike and follows it on screen.
  GameObject& bar = world.CreateObject("HealthBar", &bike);
  bar.transform().SetLocalPosition({0, 2.1f, 0});
  auto& barRect = Rect(bar);
  barRect.followWorld = true;
  barRect.Place({0.5f, 0.5f}, {130, 16});
  bar.AddComponent<Image>().color = {0, 0, 0, 0.6f};
  GameObject& fill = world.CreateObject("HealthFill", &bar);
  // Inset by 3 on each side, so the dark bar behind shows as a frame around the fill.
  Rect(fill).Stretch(3);
  auto& fillImage = fill.AddComponent<Image>();
  fillImage.color = {0.2f, 0.9f, 0.3f, 1};
  fillImage.SetFillAmount(0.7f);
}

}  // namespace

void InstallCourse(World& world) {
  // Adds a service only when the world has none, so a caller may install its own beforehand.
  // BuildCourse uses both without a null check and therefore needs this to have run.
  if (!world.GetService<RenderSettings>()) world.AddService(std::make_unique<RenderSettings>());
  if (!world.GetService<MaterialLibrary>()) world.AddService(std::make_unique<MaterialLibrary>());
  world.scenes().Register(0, kCourseScene, BuildCourse);
}

void BuildCourse(World& world) {
  auto* settings = world.GetService<RenderSettings>();
  auto* materials = world.GetService<MaterialLibrary>();
  MaterialRef sky = materials->Get("Skybox_Day", "Skybox/Procedural");
  sky->SetFloat("_Rotation", 0);
  settings->skybox = sky;

  const Color road{0.32f, 0.33f, 0.36f, 1}, ramp{0.96f, 0.55f, 0.12f, 1};
  Box(world, "Ground", {0, -0.5f, 60}, {400, 1, 400}, {0.33f, 0.55f, 0.28f, 1});
  Box(world, "StartDeck", {0, kDeck - 0.5f, 0}, {8, 1, 30}, road);
  // Centred between the ramp's ends at z = 21. Tilted by 14 degrees, a length of 12.4 covers 12.4
  // * cos 14 = 12.03 along Z, just over the 12 units needed.
  GameObject& rampObject = Box(world, "Ramp", {0, kDeck + 1.0f, (kRampStart + kRampEnd) / 2}, {8, 0.6f, 12.4f}, ramp);
  rampObject.transform().SetLocalEulerAngles({-14, 0, 0});
  Box(world, "LandingDeck", {0, kDeck - 0.5f, 62}, {8, 1, 40}, road);
  for (float z : {-12.0f, 62.0f - 18.0f})
    for (float x : {-3.5f, 3.5f})
      Box(world, "Pillar", {x, kDeck / 2 - 0.5f, z}, {0.8f, kDeck, 0.8f}, {0.6f, 0.6f, 0.62f, 1});
  Box(world, "Checkpoint", {0, kDeck + 0.05f, 50}, {2.5f, 0.1f, 2.5f}, {1, 0.9f, 0.1f, 0.7f}, nullptr,
      MeshShape::kCylinder);
  // Spans z 33 to 39 and y 5 to 11, around the top half of the jump, where the bike passes at
  // about 7.1.
  Box(world, "FlipZone", {0, kDeck + 5, 36}, {8, 6, 6}, {0.2f, 0.5f, 1, 0.25f});
  for (float x : {-4.6f, 4.6f}) Box(world, "FinishPost", {x, kDeck + 3, 76}, {0.8f, 6, 0.8f}, {0.1f, 0.8f, 0.3f, 1});
  Box(world, "FinishBar", {0, kDeck + 6.3f, 76}, {10, 0.8f, 0.8f}, {0.1f, 0.8f, 0.3f, 1});
  Box(world, "Car", {11, 0.6f, 22}, {2, 1.2f, 4.2f}, {0.55f, 0.2f, 0.75f, 1});
  Box(world, "CarCabin", {11, 1.5f, 21.6f}, {1.8f, 0.7f, 2.2f}, {0.75f, 0.85f, 0.95f, 1});
  Box(world, "Tank", {-12, 1.2f, 40}, {2.4f, 2.4f, 2.4f}, {0.8f, 0.8f, 0.82f, 1}, nullptr, MeshShape::kSphere);

  GameObject& smoke = world.CreateObject("Smoke");
  smoke.transform().SetPosition({-12, 2.4f, 40});
  smoke.AddComponent<ParticleEffect>().kind = ParticleKind::kSmoke;
  GameObject& fire = world.CreateObject("Fire");
  fire.transform().SetPosition({-9, 0, 44});
  fire.AddComponent<ParticleEffect>().kind = ParticleKind::kFire;
  GameObject& coins = world.CreateObject("FlyingCoins");
  coins.transform().SetPosition({0, kDeck + 0.5f, 52});
  coins.AddComponent<ParticleEffect>().kind = ParticleKind::kCoins;
  GameObject& completion = world.CreateObject("CompletionFx");
  completion.transform().SetPosition({0, kDeck + 1, 78});
  completion.AddComponent<ParticleEffect>().kind = ParticleKind::kCompletion;
  GameObject& blast = world.CreateObject("Blast");
  blast.transform().SetPosition({12, 1, 30});
  blast.AddComponent<ParticleEffect>().kind = ParticleKind::kBlast;

  GameObject& bike = world.CreateObject("Bike");
  // The same start as in CourseHud::Restart; keep the two in step.
  bike.transform().SetPosition({0, kDeck + 0.6f, -10});
  auto& ride = bike.AddComponent<RideAlong>();
  BuildBike(world, bike);

  GameObject& cam = world.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>().fieldOfView = 55;
  cam.AddComponent<FollowCamera>().target = &bike;
  world.CreateObject("Sky").AddComponent<SkyTurner>().sky = sky;

  // HUD, laid out for the 1280x720 reference screen.
  GameObject& hudRoot = world.CreateObject("HUD");
  auto& hud = hudRoot.AddComponent<CourseHud>();
  hud.bike = &ride;
  GameObject& timerPanel = Panel(world, "TimerPanel", &hudRoot, {0, 0, 0, 0.45f}, {0.5f, 0}, {250, 80}, {0, 56});
  hud.TimeShow = &Label(world, "TimeShow", timerPanel, "01:30", 56, Color::Green());

  // The listeners copy this handle instead of a reference and test it before use, so a click after
  // the HUD is gone does nothing.
  Handle<CourseHud> h(&hud);
  GameObject& pause = Panel(world, "PauseBtn", &hudRoot, {1, 1, 1, 0.85f}, {1, 0}, {88, 88}, {-64, 56});
  pause.AddComponent<Button>().AddListener([h] {
    if (h) h->Pause();
  });
  Label(world, "PauseLabel", pause, "II", 44, {0.1f, 0.1f, 0.1f, 1});
  hud.pauseButton = &pause;

  struct Control {
    const char* name;
    const char* label;
    VehicleInput input;
    UiPoint anchor, position;
  };
  // Anchored to the bottom corners, so the negative y offsets lift the buttons up from the edge.
  for (const Control& c : {Control{"BrakeBtn", "BRAKE", VehicleInput::kBrake, {0, 1}, {110, -100}},
                           Control{"ThrottleBtn", "GO", VehicleInput::kThrottle, {1, 1}, {-110, -100}}}) {
    GameObject& b = Panel(world, c.name, &hudRoot, {1, 1, 1, 0.35f}, c.anchor, {150, 150}, c.position);
    b.AddComponent<HoldButton>().input = c.input;
    Label(world, (std::string(c.name) + "Label").c_str(), b, c.label, 30, Color::White());
  }

  GameObject& panel = Panel(world, "PausePanel", &hudRoot, {0.05f, 0.08f, 0.16f, 0.9f}, {0.5f, 0.5f}, {680, 500}, {});
  GameObject& title = world.CreateObject("PauseTitle", &panel);
  Rect(title).Place({0.5f, 0}, {640, 80}, {0, 56});
  auto& titleText = title.AddComponent<Text>();
  titleText.text = "Paused";
  titleText.fontSize = 60;
  PanelButton(world, "ResumeButton", panel, "Resume", {0, 156}, [h] {
    if (h) h->Resume();
  });
  PanelButton(world, "RestartButton", panel, "Restart", {0, 244}, [h] {
    if (h) h->Restart();
  });
  GameObject& arabic = world.CreateObject("ArabicLabel", &panel);
  Rect(arabic).Place({0.5f, 0}, {640, 64}, {0, 338});
  auto& arabicText = arabic.AddComponent<Text>();
  // The Arabic string goes through ShapeArabic before it is stored, while the label below takes
  // its text as written.
  arabicText.text = ShapeArabic("عملات غير كافية");
  arabicText.fontSize = 44;
  arabicText.color = {1, 0.85f, 0.2f, 1};
  GameObject& chinese = world.CreateObject("ChineseLabel", &panel);
  Rect(chinese).Place({0.5f, 0}, {640, 56}, {0, 410});
  auto& chineseText = chinese.AddComponent<Text>();
  chineseText.text = "没有足够的硬币! コインが足りない！";
  chineseText.fontSize = 34;
  // Hidden once its children are built, since the course starts unpaused; the handle set next lets
  // Pause show it again.
  panel.SetActive(false);
  hud.pausePanel = &panel;
}

}  // namespace engine::render_test

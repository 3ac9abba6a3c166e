#include "game/scenes/stunt_hud_layout.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input_state.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include "game/scenes/scene_objects.h"

namespace airtime {
namespace {

using engine::GameObject;
using engine::UiPoint;

using namespace engine::anchors;  // NOLINT(google-build-using-namespace)

constexpr engine::Color kPanelColor{0.08f, 0.10f, 0.16f, 0.92f};
constexpr engine::Color kButtonColor{0.16f, 0.36f, 0.66f, 0.95f};
constexpr engine::Color kControlColor{1.0f, 1.0f, 1.0f, 0.35f};

// Positions are offsets from the anchor with y growing downwards: {0, 40} at kTop lies 40 below
// the top edge, {90, -90} at kBottomLeft lies up and right of the corner.
void Place(GameObject& o, UiPoint anchor, UiPoint size, UiPoint position = {}) {
  engine::RectOf(o).Place(anchor, size, position);
}

const std::map<std::string, std::string>& Captions() {
  static const std::map<std::string, std::string> captions = {
      {"ResumeButton", "Resume"},
      {"Pause_RestartLevel", "Restart"},
      {"Pause_LoadScene", "Menu"},
      {"RestartLevel", "Restart"},
      {"LoadScene", "Menu"},
      {"NextLevel", "Next"},
      {"myad", "More games"},
      {"RaceGhostBtn", "Race this run"},
      {"ExtraTimeBTN", "+40 s for a video"},
      {"rateUsClick", "Rate us"},
      {"notNowClick", "Not now"},
      {"buyBtnClick", "Get a newer bike"},
      {"rewspawnClick", "Back to the checkpoint"},
      {"DeactivatePanel", "OK"},
      {"UnlockNewBikeNow_Click", "Unlock the bike"},
      {"PauseBtn", "Pause"},
      {"ResetCar", "Reset"},
      {"SkipButton", "Skip"},
  };
  return captions;
}

// A caption child that fills the button, once.
void Caption(engine::World& world, GameObject& button) {
  auto it = Captions().find(button.name());
  if (it == Captions().end()) return;
  const std::string name = button.name() + " Label";
  if (button.transform().Find(name)) return;
  GameObject& label = world.CreateObject(name, &button);
  label.AddComponent<engine::Text>().text = it->second;
  engine::RectOf(label).Stretch();
  // Reached just when the label is first made; a button that already has an image keeps its own
  // colour.
  if (!button.GetComponent<engine::Image>()) button.AddComponent<engine::Image>().color = kButtonColor;
}

// Bare numbers on the result panels, with what they count.
const std::map<std::string, std::string>& ValueCaptions() {
  static const std::map<std::string, std::string> captions = {
      {"currentPoints", "Level bonus"},
      {"TotalPoints", "Total coins"},
  };
  return captions;
}

// The value stands at the right of its row, its caption at the left, once.
void CaptionValue(engine::World& world, GameObject& value) {
  auto it = ValueCaptions().find(value.name());
  if (it == ValueCaptions().end()) return;
  // Set before the check for an existing caption, so it is applied again on each run.
  engine::RectOf(value).textAlign = engine::TextAlign::kRight;
  const std::string name = value.name() + " Caption";
  if (value.transform().Find(name)) return;
  GameObject& label = world.CreateObject(name, &value);
  auto& text = label.AddComponent<engine::Text>();
  text.text = it->second;
  text.color = {0.8f, 0.84f, 0.92f, 1};
  // The caption covers the same rectangle as the number; opposite alignments keep the two apart.
  engine::RectOf(label).Stretch();
  engine::RectOf(label).textAlign = engine::TextAlign::kLeft;
}

GameObject* Child(GameObject& o, std::string_view name) {
  engine::Transform* t = o.transform().Find(name);
  return t ? &t->gameObject() : nullptr;
}

// Looks one level down and no further, enough for a slot whose direct child is the button.
bool HoldsButton(const GameObject& o) {
  if (o.GetComponent<engine::Button>()) return true;
  for (const GameObject* c : o.children())
    if (c->GetComponent<engine::Button>()) return true;
  return false;
}

// A dialog in the middle of the screen: texts at the top, then a column of buttons.
void LayOutPanel(engine::World& world, GameObject& panel, UiPoint size) {
  Place(panel, kCentre, size);
  if (!panel.GetComponent<engine::Image>()) panel.AddComponent<engine::Image>().color = kPanelColor;
  if (!panel.GetComponent<engine::ModalPanel>()) panel.AddComponent<engine::ModalPanel>();
  float textY = -size.y / 2 + 45;
  std::vector<GameObject*> buttons;
  for (GameObject* child : panel.children()) {
    if (HoldsButton(*child)) {
      buttons.push_back(child);
    } else if (child->GetComponent<engine::Text>()) {
      const bool counted = ValueCaptions().contains(child->name());
      // A long message gets two lines' room, so it wraps inside its row at every text size.
      const auto* text = child->GetComponent<engine::Text>();
      const float rows = text->text.size() > 36 ? 2.0f : 1.0f;
      Place(*child, kCentre, {size.x - (counted ? 160 : 40), 44 * rows + 6 * (rows - 1)}, {0, textY + 25 * (rows - 1)});
      CaptionValue(world, *child);
      textY += 50 * rows;
    }
  }
  const float rowHeight = 70;
  float y = size.y / 2 - 50 - rowHeight * static_cast<float>(buttons.size() - (buttons.empty() ? 0 : 1));
  for (GameObject* b : buttons) {
    Place(*b, kCentre, {320, 56}, {0, y});
    y += rowHeight;
    // A slot such as NextBTN carries the real button as its child.
    for (GameObject* inner : b->children())
      if (inner->GetComponent<engine::Button>()) {
        engine::RectOf(*inner).Stretch();
        Caption(world, *inner);
      }
    Caption(world, *b);
  }
}

void HoldControl(engine::World& world, GameObject& parent, const char* name, const char* caption,
                 engine::VehicleInput input, UiPoint anchor, UiPoint position) {
  if (parent.transform().Find(name)) return;
  GameObject& o = world.CreateObject(name, &parent);
  Place(o, anchor, {130, 130}, position);
  o.AddComponent<engine::Image>().color = kControlColor;
  o.AddComponent<engine::HoldButton>().input = input;
  GameObject& label = world.CreateObject(std::string(name) + " Label", &o);
  auto& text = label.AddComponent<engine::Text>();
  text.text = caption;
  text.fontSize = 20;  // "LEAN BACK" fits its pad with room to spare at every window size
  engine::RectOf(label).Stretch();
}

}  // namespace

void LayOutStuntHud(engine::World& world) {
  GameObject* canvas = world.FindIncludingInactive("Canvas");
  if (!canvas) return;
  // The pause panel says what it is, above its buttons.
  if (GameObject* pause = Child(*canvas, "PausePanel"); pause && !pause->transform().Find("PauseTitle")) {
    auto& title = world.CreateObject("PauseTitle", pause).AddComponent<engine::Text>();
    title.text = "Paused";
    title.fontSize = 44;
  }
  engine::RectOf(*canvas).Stretch();
  for (GameObject* child : canvas->children()) {
    const std::string& n = child->name();
    if (n == "HUD") {
      engine::RectOf(*child).Stretch();
      for (GameObject* item : child->children()) {
        const std::string& i = item->name();
        if (i == "TimeShow") {
          Place(*item, kTop, {240, 60}, {0, 40});
          if (auto* t = item->GetComponent<engine::Text>()) t->fontSize = 40;
        } else if (i == "PauseBtn") {
          Place(*item, kTopRight, {110, 56}, {-70, 40});
        } else if (i == "ResetCar") {
          Place(*item, kTopRight, {110, 56}, {-190, 40});
        } else if (i == "SkipButton") {
          Place(*item, kTop, {140, 50}, {0, 105});
        } else if (i == "Coins") {
          Place(*item, kTopLeft, {200, 56}, {120, 40});
          if (GameObject* icon = Child(*item, "CoinsIcon")) Place(*icon, kLeft, {44, 44}, {30, 0});
          if (GameObject* caption = Child(*item, "CoinsCaption")) {
            Place(*caption, kBottom, {200, 24}, {0, 8});
            if (auto* t = caption->GetComponent<engine::Text>()) t->fontSize = 18;
          }
        } else if (i == "BikeReadyIcon") {
          Place(*item, kTopLeft, {64, 64}, {60, 110});
          if (GameObject* caption = Child(*item, "BikeReadyCaption")) {
            Place(*caption, kRight, {160, 40}, {90, 0});
            engine::RectOf(*caption).textAlign = engine::TextAlign::kLeft;
            if (auto* t = caption->GetComponent<engine::Text>()) t->fontSize = 22;
          }
        } else if (i == "JumpSign") {
          Place(*item, kTop, {520, 50}, {0, 170});
          if (auto* t = item->GetComponent<engine::Text>()) t->fontSize = 34;
        } else if (i == "KeysHint") {
          // Between the pads, on two lines: the pads stay clear of it.
          Place(*item, kBottom, {620, 64}, {0, -70});
        } else if (i == "Testing") {
          Place(*item, kTopLeft, {300, 30}, {170, 150});
        } else if (i == "Controls") {
          engine::RectOf(*item).Stretch();
          using engine::VehicleInput;
          HoldControl(world, *item, "LeftControl", "<", VehicleInput::kLeft, kBottomLeft, {90, -90});
          HoldControl(world, *item, "RightControl", ">", VehicleInput::kRight, kBottomLeft, {240, -90});
          HoldControl(world, *item, "LeanBackControl", "LEAN BACK", VehicleInput::kLeanBack, kBottomLeft, {90, -240});
          HoldControl(world, *item, "ThrottleControl", "GO", VehicleInput::kThrottle, kBottomRight, {-90, -90});
          HoldControl(world, *item, "BrakeControl", "BRAKE", VehicleInput::kBrake, kBottomRight, {-240, -90});
          HoldControl(world, *item, "LeanForwardControl", "LEAN FWD", VehicleInput::kLeanForward, kBottomRight,
                      {-90, -240});
        }
        if (item->GetComponent<engine::Button>()) Caption(world, *item);
      }
    } else if (n == "loadingScreen") {
      engine::RectOf(*child).Stretch();
      if (!child->GetComponent<engine::Image>()) child->AddComponent<engine::Image>().color = {0.05f, 0.06f, 0.1f, 1};
      if (!child->GetComponent<engine::ModalPanel>()) child->AddComponent<engine::ModalPanel>();
      for (GameObject* item : child->children()) Place(*item, kCentre, {600, 60});
    } else if (n == "NewBikeInfoTxt" || n == "PointsInfoTxt") {
      Place(*child, kTop, {900, 50}, {0, 130});
    } else if (n == "PausePanel" || n == "MissionFailPanel" || n == "dialogueRateUs" || n == "noRewardPanel" ||
               n == "BikeUpgradeNotice") {
      LayOutPanel(world, *child, {640, 380});
    } else if (n == "MissionCompletePanel") {
      // Five buttons under three lines: taller than the other result panels.
      LayOutPanel(world, *child, {680, 560});
    } else if (n == "timeFinishedPanel" || n == "oldBikePanel") {
      LayOutPanel(world, *child, {680, 480});
    }
  }
}

void AddLevelPageKeys(engine::World& world) {
  GameObject* canvas = world.FindIncludingInactive("Canvas");
  if (!canvas) return;
  const bool derby = world.FindIncludingInactive("StartButton") != nullptr;
  const scene_objects::PageKeysSpec all[] = {
      {"HUD", "PauseBtn", false, derby ? "StartButton" : "SkipButton"},
      {"PausePanel", "ResumeButton"},
      {"MissionCompletePanel", nullptr},
      {"MissionFailPanel", nullptr},
      {"timeFinishedPanel", nullptr},
      {"oldBikePanel", nullptr},
      {"dialogueRateUs", nullptr},
      {"noRewardPanel", "DeactivatePanel"},
      {"BikeUpgradeNotice", nullptr},
      {"loadingScreen", nullptr, false},
  };
  for (const auto& entry : all)
    if (world.FindIncludingInactive(entry.page)) scene_objects::AddPageKeys(*canvas, {entry});
}

}  // namespace airtime

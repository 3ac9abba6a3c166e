#include "engine/render/ui_layout.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "engine/core/world.h"
#include "engine/render/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/screen_overlay.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Elements placed by nobody stack in a column this wide, from this far down.
constexpr float kFlowWidth = 640;
constexpr float kFlowTop = 120;
constexpr float kFlowGap = 12;
constexpr float kFlowWidgetHeight = 64;
constexpr Color kButtonColor{0.16f, 0.36f, 0.66f, 0.92f};

template <class T>
T* Live(const GameObject& o) {
  // A disabled component counts as absent; the RectTransform in Visit is fetched without this
  // check and still places its element.
  T* c = o.GetComponent<T>();
  return c && c->isActiveAndEnabled() ? c : nullptr;
}

Color Dimmed(Color c) { return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a}; }

class Layout {
 public:
  Layout(UiFrame& frame, const WorldToScreen& project) : frame_(frame), project_(project) {}

  void Visit(const GameObject& o, const std::optional<ScreenRect>& parent, bool deferModal = true) {
    if (!o.activeInHierarchy()) return;
    if (deferModal && Live<ModalPanel>(o)) {
      modals_.emplace_back(&o, parent);
      return;
    }
    Text* text = Live<Text>(o);
    Image* image = Live<Image>(o);
    Button* button = Live<Button>(o);
    HoldButton* hold = Live<HoldButton>(o);
    const bool visible = text || image || button || hold;
    const RectTransform* rt = o.GetComponent<RectTransform>();

    std::optional<ScreenRect> rect;
    if (rt) {
      ScreenRect base{0, 0, static_cast<float>(frame_.width), static_cast<float>(frame_.height)};
      if (rt->followWorld) {
        std::optional<UiPoint> p = project_ ? project_(o.transform().position()) : std::nullopt;
        if (!p) return;
        base = {p->x, p->y, 0, 0};
      } else if (parent) {
        base = *parent;
      }
      rect = Resolve(*rt, base);
    } else if (parent) {
      rect = parent;
    } else if (visible) {
      rect = NextFlowSlot(text && !image && !button && !hold ? text->fontSize * 1.6f : kFlowWidgetHeight);
    }

    const bool follows = rt && rt->followWorld;
    worldDepth_ += follows;
    if (rect && visible) Emit(o, *rect, rt, text, image, button, hold);
    for (const GameObject* child : o.children()) Visit(*child, rect);
    worldDepth_ -= follows;
  }

  // What followed the world since the last call goes in at `at`: beneath what is placed on the screen after it.
  void SinkWorldItems(size_t at) {
    frame_.items.insert(frame_.items.begin() + static_cast<std::ptrdiff_t>(std::min(at, frame_.items.size())),
                        std::make_move_iterator(worldItems_.begin()), std::make_move_iterator(worldItems_.end()));
    worldItems_.clear();
  }

  // The modal panels met since the last call, in the order met (a modal inside one comes after it), each over a
  // backdrop that covers the screen: drawn above the rest of their layer, and nothing under them is reachable.
  void VisitModals() {
    for (size_t i = 0; i < modals_.size(); ++i) {
      const auto [o, parent] = modals_[i];
      UiItem backdrop;
      backdrop.kind = UiItemKind::kImage;
      backdrop.objectName = o->name() + " backdrop";
      backdrop.rect = {0, 0, static_cast<float>(frame_.width), static_cast<float>(frame_.height)};
      backdrop.color = o->GetComponent<ModalPanel>()->backdrop;
      frame_.items.push_back(std::move(backdrop));
      const size_t start = frame_.items.size();
      Visit(*o, parent, false);
      SinkWorldItems(start);
    }
    modals_.clear();
  }

 private:
  ScreenRect Resolve(const RectTransform& rt, const ScreenRect& base) const {
    // Anchors scale with the base, offsets with the window. On a 1920 x 1080 screen the scale is
    // 1.5, so an inset of 10 gives x0 = 15, x1 = 1905 and a width of 1890.
    const float s = frame_.scale;
    float x0 = base.x + base.width * rt.anchorMin.x + rt.offsetMin.x * s;
    float y0 = base.y + base.height * rt.anchorMin.y + rt.offsetMin.y * s;
    float x1 = base.x + base.width * rt.anchorMax.x + rt.offsetMax.x * s;
    float y1 = base.y + base.height * rt.anchorMax.y + rt.offsetMax.y * s;
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }

  ScreenRect NextFlowSlot(float referenceHeight) {
    const float s = frame_.scale;
    float width = kFlowWidth * s;
    ScreenRect r{(static_cast<float>(frame_.width) - width) / 2, (kFlowTop + flowY_) * s, width, referenceHeight * s};
    // Kept in reference pixels. At scale 1 a first slot of height 64 sits at y = 120 and the next
    // at 120 + 64 + 12 = 196.
    flowY_ += referenceHeight + kFlowGap;
    return r;
  }

  void Emit(const GameObject& o, const ScreenRect& rect, const RectTransform* rt, Text* text, Image* image,
            Button* button, HoldButton* hold) {
    const bool pressable = (button && button->interactable) || hold;
    if (image || button || hold) {
      UiItem item;
      item.kind = image ? UiItemKind::kImage : UiItemKind::kButton;
      item.objectName = o.name();
      item.rect = rect;
      item.color = image ? image->color : kButtonColor;
      if (button && !button->interactable) item.color = Dimmed(item.color);
      item.fillAmount = image ? image->fillAmount() : 1.0f;
      if (image) item.sprite = image->sprite;
      // A bar over a car in the world is not a control: a press goes through it.
      item.catchesPointer = pressable || (worldDepth_ == 0 && (!image || image->catchesPointer));
      // A UI element turns about the screen's normal; its z angle runs counter-clockwise.
      if (image) {
        const float z = o.transform().rotation().EulerAngles().z;
        item.rotation = z > 180 ? 360 - z : -z;
      }
      if (pressable) {
        item.button = button;
        item.hold = hold;
      }
      Items().push_back(std::move(item));
    }
    if (text) {
      UiItem item;
      item.kind = UiItemKind::kText;
      item.objectName = o.name();
      item.rect = rect;
      item.color = text->color;
      item.text = text->text;
      item.fontPixels = static_cast<float>(text->fontSize) * frame_.scale;
      item.align = rt ? rt->textAlign : TextAlign::kCenter;
      Items().push_back(std::move(item));
    }
  }

  std::vector<UiItem>& Items() { return worldDepth_ > 0 ? worldItems_ : frame_.items; }

  UiFrame& frame_;
  const WorldToScreen& project_;
  float flowY_ = 0;
  int worldDepth_ = 0;  // inside an element that follows the world
  std::vector<UiItem> worldItems_;
  std::vector<std::pair<const GameObject*, std::optional<ScreenRect>>> modals_;
};

}  // namespace

const UiItem* UiFrame::Find(std::string_view objectName, std::optional<UiItemKind> kind) const {
  for (const UiItem& item : items)
    if (item.objectName == objectName && (!kind || item.kind == *kind)) return &item;
  return nullptr;
}

float UiScale(int width, int height) {
  if (width <= 0 || height <= 0) return 1.0f;
  // The smaller ratio keeps the whole reference screen inside: 1920 x 1440 gives min(1.5, 2) =
  // 1.5.
  return std::min(static_cast<float>(width) / kReferenceWidth, static_cast<float>(height) / kReferenceHeight);
}

UiFrame LayOutUi(const World& world, int width, int height, const WorldToScreen& project) {
  UiFrame frame;
  frame.width = width;
  frame.height = height;
  frame.scale = UiScale(width, height);
  Layout layout(frame, project);
  std::vector<std::pair<int, const GameObject*>> overlays;
  for (const GameObject* root : world.RootObjects()) {
    if (const auto* overlay = root->GetComponent<ScreenOverlay>()) {
      overlays.emplace_back(overlay->layer, root);
      continue;
    }
    layout.Visit(*root, std::nullopt);
  }
  layout.SinkWorldItems(0);
  layout.VisitModals();
  std::stable_sort(overlays.begin(), overlays.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [layer, root] : overlays) {
    const size_t start = frame.items.size();
    layout.Visit(*root, std::nullopt);
    layout.SinkWorldItems(start);
    layout.VisitModals();
  }
  return frame;
}

const UiItem* TopmostAt(const UiFrame& frame, float x, float y) {
  // Images and buttons catch the pointer, so a panel shields what lies under it; labels let it through.
  for (auto it = frame.items.rbegin(); it != frame.items.rend(); ++it)
    if (it->kind != UiItemKind::kText && it->catchesPointer && it->rect.Contains(x, y)) return &*it;
  return nullptr;
}

const UiItem* PressableAt(const UiFrame& frame, float x, float y) {
  const UiItem* top = TopmostAt(frame, x, y);
  return top && (top->button || top->hold) ? top : nullptr;
}

}  // namespace engine

#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <tuple>
#include <unordered_map>

#include "engine/core/world.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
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
  T* c = o.GetComponent<T>();
  return c && c->isActiveAndEnabled() ? c : nullptr;
}

Color Dimmed(Color c) { return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a}; }

// A box laid out before the player's growth, for the room it leaves its neighbours.
struct Box {
  const GameObject* object;
  ScreenRect rect;
  UiPoint pivot;
  bool grows;
  int group;
  const GameObject* parent;
};

class Layout {
 public:
  Layout(UiFrame& frame, const WorldToScreen& project) : frame_(frame), project_(project) {}

  // Growth of the player's larger text and buttons, per object; none: the first pass, which records what grows.
  void SetGrowth(const std::unordered_map<const GameObject*, float>* growth) { growth_ = growth; }
  const std::vector<Box>& boxes() const { return boxes_; }
  // What comes next lies over what came before, as an open panel does.
  void NextGroup() { ++group_; }

  void Visit(const GameObject& o, const std::optional<ScreenRect>& parent, bool deferModal = true,
             float inherited = 1) {
    if (!o.activeInHierarchy()) return;
    if (deferModal && Live<ModalPanel>(o)) {
      modals_.emplace_back(&o, parent, inherited);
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
      // The player's larger text and buttons grow from their point nearest the anchor, so a box on an edge
      // stays on it and a caption placed beside its picture grows away from it; panels and pictures keep
      // their size.
      const bool grows = (text || button || hold) && rt->anchorMin == rt->anchorMax;
      auto towardAnchor = [](float anchor, float from, float extent) {
        return extent > 0 ? std::clamp((anchor - from) / extent, 0.0f, 1.0f) : 0.5f;
      };
      const UiPoint pivot{towardAnchor(base.x + base.width * rt->anchorMin.x, rect->x, rect->width),
                          towardAnchor(base.y + base.height * rt->anchorMin.y, rect->y, rect->height)};
      if (!growth_ && visible && !rt->followWorld) boxes_.push_back({&o, *rect, pivot, grows, group_, o.parent()});
      if (grows) {
        // Boxes over things in the world grow freely: they move with them.
        float f = growth_ && rt->followWorld ? frame_.uiScale : 1.0f;
        if (growth_ && !rt->followWorld)
          if (auto it = growth_->find(&o); it != growth_->end()) f = it->second;
        rect = Grown(*rect, pivot, f);
        inherited = f;
      }
    } else if (parent) {
      rect = parent;
    } else if (visible) {
      rect = NextFlowSlot(text && !image && !button && !hold ? text->fontSize * 1.6f : kFlowWidgetHeight);
    }

    const bool follows = rt && rt->followWorld;
    worldDepth_ += follows;
    if (rect && visible) Emit(o, *rect, rt, text, image, button, hold, inherited);
    for (const GameObject* child : o.children()) Visit(*child, rect, true, inherited);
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
      const auto [o, parent, inherited] = modals_[i];
      UiItem backdrop;
      backdrop.kind = UiItemKind::kImage;
      backdrop.objectName = o->name() + " backdrop";
      backdrop.rect = {0, 0, static_cast<float>(frame_.width), static_cast<float>(frame_.height)};
      backdrop.color = o->GetComponent<ModalPanel>()->backdrop;
      frame_.items.push_back(std::move(backdrop));
      const size_t start = frame_.items.size();
      ++group_;
      Visit(*o, parent, false, inherited);
      SinkWorldItems(start);
    }
    modals_.clear();
  }

 private:
  ScreenRect Resolve(const RectTransform& rt, const ScreenRect& base) const {
    const float s = frame_.scale;
    float x0 = base.x + base.width * rt.anchorMin.x + rt.offsetMin.x * s;
    float y0 = base.y + base.height * rt.anchorMin.y + rt.offsetMin.y * s;
    float x1 = base.x + base.width * rt.anchorMax.x + rt.offsetMax.x * s;
    float y1 = base.y + base.height * rt.anchorMax.y + rt.offsetMax.y * s;
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }

  static ScreenRect Grown(const ScreenRect& r, UiPoint pivot, float k) {
    const float w = r.width * k, h = r.height * k;
    return {r.x - (w - r.width) * pivot.x, r.y - (h - r.height) * pivot.y, w, h};
  }

  ScreenRect NextFlowSlot(float referenceHeight) {
    const float s = frame_.scale;
    float width = kFlowWidth * s;
    ScreenRect r{(static_cast<float>(frame_.width) - width) / 2, (kFlowTop + flowY_) * s, width, referenceHeight * s};
    flowY_ += referenceHeight + kFlowGap;
    return r;
  }

  void Emit(const GameObject& o, const ScreenRect& rect, const RectTransform* rt, Text* text, Image* image,
            Button* button, HoldButton* hold, float growth) {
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
      item.fontPixels = static_cast<float>(text->fontSize) * frame_.scale * growth;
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
  std::vector<std::tuple<const GameObject*, std::optional<ScreenRect>, float>> modals_;
  const std::unordered_map<const GameObject*, float>* growth_ = nullptr;
  std::vector<Box> boxes_;
  int group_ = 0;  // modal panels opened so far: boxes of one group are seen together
};

// The largest growth in [1, limit] at which box a (growing about its pivot) keeps clear of box b (growing as much,
// or not at all), a few pixels of their gap kept; unlimited when they already overlap, as a label on its button does.
float ClearanceLimit(const Box& a, const Box& b, float limit) {
  constexpr float kGapKept = 6;
  // Along one axis, with a before b: a's extent after its pivot grows by f; so does b's before its own, if it grows.
  auto apart = [&](float pivotA, float extentA, float bNear, float pivotB, float extentB) {
    const float gap = bNear - (pivotA + extentA);
    if (gap < 0) return 0.0f;
    const float room = (b.grows ? pivotB : bNear) - pivotA - std::min(gap, kGapKept);
    return room / std::max(extentA + (b.grows ? extentB : 0.0f), 1e-3f);
  };
  auto axis = [&](float a0, float a1, float pa, float b0, float b1, float pb) {
    const float pivotA = a0 + (a1 - a0) * pa, pivotB = b0 + (b1 - b0) * pb;
    if (a1 <= b0) return apart(pivotA, a1 - pivotA, b0, pivotB, pivotB - b0);
    if (b1 <= a0) return apart(-pivotA, pivotA - a0, -b1, -pivotB, b1 - pivotB);
    return 0.0f;
  };
  const ScreenRect &ra = a.rect, &rb = b.rect;
  const bool apartX = ra.x + ra.width <= rb.x || rb.x + rb.width <= ra.x;
  const bool apartY = ra.y + ra.height <= rb.y || rb.y + rb.height <= ra.y;
  if (!apartX && !apartY) return limit;
  const float fx = axis(ra.x, ra.x + ra.width, a.pivot.x, rb.x, rb.x + rb.width, b.pivot.x);
  const float fy = axis(ra.y, ra.y + ra.height, a.pivot.y, rb.y, rb.y + rb.height, b.pivot.y);
  return std::clamp(std::max(fx, fy), 1.0f, limit);
}

// The largest growth in [1, limit] at which box a stays inside r (when it is inside now).
float InsideLimit(const Box& a, const ScreenRect& r, float limit) {
  const ScreenRect& b = a.rect;
  if (b.x < r.x - 0.5f || b.y < r.y - 0.5f || b.x + b.width > r.x + r.width + 0.5f ||
      b.y + b.height > r.y + r.height + 0.5f)
    return limit;
  const float px = b.x + b.width * a.pivot.x, py = b.y + b.height * a.pivot.y;
  auto room = [](float space, float extent) { return extent > 1e-3f ? space / extent : 1e9f; };
  return std::clamp(std::min({limit, room(px - r.x, px - b.x), room(r.x + r.width - px, b.x + b.width - px),
                              room(py - r.y, py - b.y), room(r.y + r.height - py, b.y + b.height - py)}),
                    1.0f, limit);
}

// How much each growing box may grow: up to the player's size, as far as the screen, the panel it lies in and
// its neighbours leave room; the boxes of a row or column of one size grow alike, so it stays even.
std::unordered_map<const GameObject*, float> Growth(const std::vector<Box>& boxes, const ScreenRect& screen,
                                                    float limit) {
  std::unordered_map<const GameObject*, float> growth;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    if (!a.grows) continue;
    float f = InsideLimit(a, screen, limit);
    for (size_t j = 0; j < boxes.size() && f > 1.0f; ++j) {
      const Box& b = boxes[j];
      if (i == j || b.group != a.group) continue;
      if (a.object->IsDescendantOf(*b.object)) {
        if (!b.grows) f = std::min(f, InsideLimit(a, b.rect, limit));
        continue;
      }
      if (b.object->IsDescendantOf(*a.object)) continue;
      f = std::min(f, ClearanceLimit(a, b, limit));
    }
    growth[a.object] = f;
  }
  // One row or column: alike in size, one under the other or side by side.
  auto sameSize = [](const Box& a, const Box& b) {
    const ScreenRect &p = a.rect, &q = b.rect;
    const bool aligned = std::abs((p.x + p.width / 2) - (q.x + q.width / 2)) < 1 ||
                         std::abs((p.y + p.height / 2) - (q.y + q.height / 2)) < 1;
    return aligned && std::abs(p.width - q.width) < 1 && std::abs(p.height - q.height) < 1;
  };
  std::unordered_map<const GameObject*, float> even = growth;
  for (const Box& a : boxes)
    for (const Box& b : boxes)
      if (a.grows && b.grows && a.parent == b.parent && a.group == b.group && sameSize(a, b))
        even[a.object] = std::min(even[a.object], growth[b.object]);
  return even;
}

}  // namespace

const UiItem* UiFrame::Find(std::string_view objectName, std::optional<UiItemKind> kind) const {
  for (const UiItem& item : items)
    if (item.objectName == objectName && (!kind || item.kind == *kind)) return &item;
  return nullptr;
}

float UiScale(int width, int height) {
  if (width <= 0 || height <= 0) return 1.0f;
  return std::min(static_cast<float>(width) / kReferenceWidth, static_cast<float>(height) / kReferenceHeight);
}

UiFrame LayOutUi(const World& world, int width, int height, const WorldToScreen& project) {
  UiFrame frame;
  frame.width = width;
  frame.height = height;
  frame.scale = UiScale(width, height);
  if (const auto* settings = world.GetService<RenderSettings>())
    frame.uiScale = std::clamp(settings->uiScale, 1.0f, kMaxUiScale);
  std::vector<std::pair<int, const GameObject*>> overlays;
  std::vector<const GameObject*> roots;
  for (const GameObject* root : world.RootObjects()) {
    if (const auto* overlay = root->GetComponent<ScreenOverlay>())
      overlays.emplace_back(overlay->layer, root);
    else
      roots.push_back(root);
  }
  std::stable_sort(overlays.begin(), overlays.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto pass = [&](UiFrame& out, const std::unordered_map<const GameObject*, float>* growth) {
    Layout layout(out, project);
    layout.SetGrowth(growth);
    for (const GameObject* root : roots) layout.Visit(*root, std::nullopt);
    layout.SinkWorldItems(0);
    layout.VisitModals();
    for (const auto& [layer, root] : overlays) {
      const size_t start = out.items.size();
      layout.NextGroup();
      layout.Visit(*root, std::nullopt);
      layout.SinkWorldItems(start);
      layout.VisitModals();
    }
    return layout.boxes();
  };
  if (frame.uiScale <= 1.0f) {
    pass(frame, nullptr);
    return frame;
  }
  // First where everything lies at its own size, then grown as far as the room allows.
  UiFrame sized = frame;
  const std::vector<Box> boxes = pass(sized, nullptr);
  const auto growth = Growth(boxes, {0, 0, static_cast<float>(width), static_cast<float>(height)}, frame.uiScale);
  pass(frame, &growth);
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

#include "game/scenes/save_notice.h"

#include "engine/core/log.h"
#include "engine/store/progress_store.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_overlay.h"
#include "engine/ui/text.h"

namespace airtime {

namespace {

// Above the scene and the banners, beneath a full-screen ad and the consent form.
constexpr int kNoticeLayer = 8;

}  // namespace

void SaveNotice::Update(float /*dt*/) {
  const engine::ProgressStore* store = world_.GetService<engine::ProgressStore>();
  const bool unsaved = store != nullptr && (!store->Saving() || store->UnsavedCount() > 0);
  engine::GameObject* notice = notice_.Get();
  if (unsaved && !notice) {
    engine::GameObject& root = world_.CreateObject("ProgressNotSaved");
    world_.DontDestroyOnLoad(root);
    root.AddComponent<engine::ScreenOverlay>().layer = kNoticeLayer;
    root.AddComponent<engine::Image>().color = engine::Color{0.55f, 0.08f, 0.08f, 0.85f};
    engine::RectOf(root).Place(engine::anchors::kTop, {460, 40}, {0, 96});
    engine::GameObject& label = world_.CreateObject("ProgressNotSavedText", &root);
    auto& text = label.AddComponent<engine::Text>();
    text.text = kText;
    text.fontSize = 24;
    engine::RectOf(label).Stretch();
    notice_ = engine::Handle<engine::GameObject>(&root);
    engine::LogError("Progress store: progress is not being saved; the player is told on screen");
    return;
  }
  if (notice && notice->activeSelf() != unsaved) notice->SetActive(unsaved);
}

}  // namespace airtime

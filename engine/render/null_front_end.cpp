#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/front_end.h"
#include "engine/render/input_router.h"

namespace engine {
namespace {

class NullFrontEnd final : public FrontEnd {
 public:
  bool Open(const WindowSettings& settings) override {
    width_ = settings.width;
    height_ = settings.height;
    LogInfo("This build has no renderer: the game runs in real time without a window");
    return true;
  }
  void SetArt(std::shared_ptr<Art> /*art*/) override {}
  bool drawsPictures() const override { return false; }
  bool PollEvents(World& /*world*/) override { return true; }
  InputRouter& Router(World& world) override { return router_.For(world); }
  // Paced like a 60 Hz display, so that a real-time run without a window does not spin.
  void Render(World& world) override {
    ui_ = LayOutUi(world, width_, height_, nullptr);
    const auto now = std::chrono::steady_clock::now();
    if (now < nextFrame_) std::this_thread::sleep_until(nextFrame_);
    nextFrame_ = std::max(now, nextFrame_) + std::chrono::microseconds(16667);
  }
  void CaptureNextFrame() override {}
  const RgbaImage& Picture() const override { return picture_; }
  bool SaveScreenshot(const std::filesystem::path& file) override {
    LogInfo("screenshot {} skipped: this build has no renderer", file.string());
    return true;
  }
  std::optional<RgbaImage> LoadPicture(const std::filesystem::path& /*file*/) override { return std::nullopt; }
  const UiFrame& ui() const override { return ui_; }
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  int width_ = 1280;
  int height_ = 720;
  UiFrame ui_;
  WorldRouter router_{ui_};
  RgbaImage picture_;
  std::chrono::steady_clock::time_point nextFrame_{};
};

}  // namespace

std::unique_ptr<FrontEnd> CreateNullFrontEnd() { return std::make_unique<NullFrontEnd>(); }

}  // namespace engine

// The OGRE backend in a real window (run under xvfb-run): the course renders
// at its start and in mid-ride, the HUD timer's text is drawn, the pause
// panel with Arabic and Chinese text opens from a mouse click, keys and hold
// buttons drive the vehicle inputs, shadows, sky and particles react to the
// game, the HUD scales with the window and F11 toggles fullscreen. Pictures
// land in the build folder's render-out/.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/front_end.h"
#include "engine/ui/material.h"
#include "engine/ui/text.h"
#include "tests/engine/render/render_test_course.h"

namespace engine {
namespace {

// The course pictures and the front end's cache folder go under this path, which SetUpTestSuite
// creates before the window opens.
const std::filesystem::path kOut = AIRTIME_RENDER_TEST_OUT;

struct PictureStats {
  double meanLuma = 0;
  double lumaSpread = 0;  // standard deviation
  size_t colours = 0;     // distinct colours at 5 bits a channel
};

// Expects a picture with at least one pixel, because the sums are divided by the pixel count;
// ExpectNotBlank rules out an empty one first. Luma is on the 0-255 scale, so the spread is too.
PictureStats Stats(const RgbaImage& p) {
  PictureStats s;
  std::set<uint32_t> colours;
  double sum = 0, sq = 0;
  const size_t n = static_cast<size_t>(p.width) * p.height;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* c = &p.pixels[i * 4];
    double l = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    sum += l;
    sq += l * l;
    // Packs the top five bits of each channel into one 15-bit key, so near-equal shades count
    // once: (255, 128, 7) becomes 31, 16, 0 and the key 32256.
    colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
  }
  s.meanLuma = sum / static_cast<double>(n);
  // The variance is the mean of the squares minus the square of the mean. On a flat picture
  // rounding can push that slightly below zero, and the clamp keeps the square root from returning
  // NaN.
  s.lumaSpread = std::sqrt(std::max(0.0, sq / static_cast<double>(n) - s.meanLuma * s.meanLuma));
  s.colours = colours.size();
  return s;
}

// The assertion for an empty picture leaves only this helper, not the test that called it; the
// caller goes on with its next check.
void ExpectNotBlank(const RgbaImage& p, const char* what) {
  ASSERT_FALSE(p.empty()) << what;
  PictureStats s = Stats(p);
  EXPECT_GT(s.lumaSpread, 12) << what << ": the picture is nearly one flat colour";
  EXPECT_GT(s.colours, 200u) << what << ": too few colours for a rendered course";
}

// Share of the pixels inside `r` where the two pictures differ clearly.
double ChangedShare(const RgbaImage& a, const RgbaImage& b, ScreenRect r) {
  size_t changed = 0, total = 0;
  // The box is cut to the borders of `a` alone, so `b` has to be at least as large or At() would
  // be asked for pixels it does not have.
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(a.height, static_cast<int>(r.y + r.height)); ++y)
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(a.width, static_cast<int>(r.x + r.width)); ++x) {
      const uint8_t *p = a.At(x, y), *q = b.At(x, y);
      int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      // The limit applies to the three channel differences added up: 20 in each channel makes 60
      // and does not count, 21 in each makes 63 and does.
      changed += d > 60;
      ++total;
    }
  // A box that is empty or wholly outside the picture yields 0, so a check for a minimum share
  // fails instead of dividing by zero.
  return total ? static_cast<double>(changed) / static_cast<double>(total) : 0;
}

// Pixels darkened the way a modulative shadow darkens them: every channel to 45-80 %.
size_t CountShadowed(const RgbaImage& lit, const RgbaImage& shadowed) {
  size_t n = 0;
  // Steps through both pictures by the same byte offset, four bytes a pixel with the fourth
  // ignored, so they must have equal dimensions.
  for (size_t i = 0; i + 3 < lit.pixels.size(); i += 4) {
    bool all = true;
    for (size_t c = 0; c < 3 && all; ++c) {
      // Adding one to both sides avoids a division by zero on black. A channel going from 100 to
      // 60 gives 61 / 101, about 0.60, and counts as shadowed.
      double ratio = (shadowed.pixels[i + c] + 1.0) / (lit.pixels[i + c] + 1.0);
      // Channels at 30 or below are rejected because there a change of a few steps already swings
      // the ratio widely.
      all = lit.pixels[i + c] > 30 && ratio > 0.45 && ratio < 0.8;
    }
    n += all;
  }
  return n;
}

// Pixels inside `r` within `tolerance` of a colour (0-255 per channel).
size_t CountNear(const RgbaImage& p, ScreenRect r, int red, int green, int blue, int tolerance = 60) {
  size_t n = 0;
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(p.height, static_cast<int>(r.y + r.height)); ++y)
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(p.width, static_cast<int>(r.x + r.width)); ++x) {
      const uint8_t* c = p.At(x, y);
      // The tolerance is a strict limit on the sum of the three channel distances, not a limit for
      // each channel.
      n += std::abs(c[0] - red) + std::abs(c[1] - green) + std::abs(c[2] - blue) < tolerance;
    }
  return n;
}

// The window is opened once for the suite, while gtest makes a new fixture, and with it a new
// World, for each test. Window state such as size and fullscreen therefore carries over, and a
// test that changes it has to put it back.
class RenderWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::create_directories(kOut);
    // Ownership passes to the raw static pointer, which TearDownTestSuite deletes.
    frontEnd_ = CreateWindowFrontEnd().release();
    WindowSettings settings;
    settings.vsync = false;
    settings.cacheDir = kOut / "cache";
    // The result is only stored here; SetUp asserts it, so a failed open is reported by each test
    // that runs.
    opened_ = frontEnd_->Open(settings);
  }
  static void TearDownTestSuite() {
    delete frontEnd_;
    frontEnd_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(opened_) << "no window (is there an X display?)";
    // A successful Open does not prove there is something to look at, since the null front end
    // opens too but renders no pictures.
    ASSERT_TRUE(fe().drawsPictures());
    render_test::InstallCourse(world_);
    ASSERT_TRUE(world_.LoadSceneNow(render_test::kCourseScene));
  }

  FrontEnd& fe() { return *frontEnd_; }

  // Like the window loop, whose first frame covers no time.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      fe().PollEvents(world_);
      // Because of the zero first step, Frames(n) on a fresh world advances the game by (n - 1) /
      // 60 seconds.
      world_.Frame(world_.time().frameCount == 0 ? 0.0 : 1.0 / 60.0);
      fe().Render(world_);
    }
  }
  // Runs no world frame, so repeated captures show the same moment of the game. The request has to
  // come before the render it applies to, and the picture is returned as a copy that later
  // captures cannot overwrite.
  RgbaImage Capture() {
    fe().CaptureNextFrame();
    fe().Render(world_);
    return fe().Picture();
  }
  RgbaImage Shoot(const char* name) {
    RgbaImage p = Capture();
    EXPECT_TRUE(fe().SaveScreenshot(kOut / name));
    return p;
  }
  // Renders the same state with the label's text switched off, and compares inside its box.
  double LabelChange(const RgbaImage& with, const char* label, ScreenRect* box = nullptr) {
    const UiItem* item = fe().ui().Find(label, UiItemKind::kText);
    EXPECT_NE(item, nullptr) << label << " was not laid out";
    if (!item) return 0;
    // Copied now because `item` points into the front end's layout, which the render inside
    // Capture() may replace.
    ScreenRect r = item->rect;
    auto* text = world_.Find(label)->GetComponent<Text>();
    // Game time stands still between the two pictures, so a difference inside the box comes down
    // to this text. It is enabled again afterwards to leave the scene as it was for later checks.
    text->SetEnabled(false);
    RgbaImage without = Capture();
    text->SetEnabled(true);
    if (box) *box = r;
    return ChangedShare(with, without, r);
  }
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // value on error, hence the exact comparison.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Sends the key through SDL's own queue and polls at once, so the tests can look at the input
  // state without running a world frame in between.
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    Push(e);
    fe().PollEvents(world_);
  }
  void Mouse(float x, float y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(x);
    e.button.y = static_cast<int>(y);
    Push(e);
    fe().PollEvents(world_);
  }
  // Looks the widget up in the latest layout, so a frame must have been rendered since it
  // appeared. The centre is worked out before the press because handling the press may change that
  // layout.
  void Click(const char* name) {
    const UiItem* item = fe().ui().Find(name);
    ASSERT_NE(item, nullptr) << name << " is not on screen";
    float x = item->rect.x + item->rect.width / 2, y = item->rect.y + item->rect.height / 2;
    Mouse(x, y, true);
    Mouse(x, y, false);
  }

  static FrontEnd* frontEnd_;
  static bool opened_;
  World world_;
};

FrontEnd* RenderWindowTest::frontEnd_ = nullptr;
bool RenderWindowTest::opened_ = false;

TEST_F(RenderWindowTest, CourseAtItsStartAndInMidRideWithTheTimerDrawn) {
  Frames(1);
  RgbaImage start = Shoot("course_start.png");
  ExpectNotBlank(start, "start");
  EXPECT_EQ(fe().ui().Find("TimeShow", UiItemKind::kText)->text, "01:30");
  ScreenRect timerBox;
  EXPECT_GT(LabelChange(start, "TimeShow", &timerBox), 0.04) << "the timer's text is not drawn at the start";
  EXPECT_GT(CountNear(start, timerBox, 0, 255, 0), 150u) << "too few green text pixels in the timer box";

  // With the first frame at zero, 152 frames make 151 / 60 = 2.52 seconds. That leaves 87.48 of
  // the 90 seconds, shown as 01:27.
  Frames(151);
  RgbaImage mid = Shoot("course_mid_ride.png");
  ExpectNotBlank(mid, "mid-ride");
  EXPECT_EQ(fe().ui().Find("TimeShow", UiItemKind::kText)->text, "01:27");
  EXPECT_GT(LabelChange(mid, "TimeShow"), 0.04) << "the timer's text is not drawn in mid-ride";
  EXPECT_GT(ChangedShare(start, mid, {0, 0, static_cast<float>(mid.width), static_cast<float>(mid.height)}), 0.1)
      << "the view did not follow the bike";

  // The files hold what was captured.
  std::optional<RgbaImage> file = fe().LoadPicture(kOut / "course_mid_ride.png");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->width, mid.width);
  EXPECT_EQ(file->height, mid.height);
  // An exact comparison works because PNG is lossless.
  EXPECT_EQ(file->pixels, mid.pixels);
}

// A picture that is not a picture file is refused at once with its reason: a FIFO with no writer would
// otherwise hold the frame for ever, a link to an endless device fill memory.
TEST_F(RenderWindowTest, APictureThatIsNotAFileIsRefusedWithoutWaiting) {
  const std::filesystem::path dir = kOut / "not_pictures";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder.png");
  ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.png");
  for (const char* name : {"fifo.png", "zero.png", "folder.png", "missing.png"}) {
    LogCapture log;
    EXPECT_FALSE(fe().LoadPicture(dir / name).has_value()) << name;
    EXPECT_TRUE(log.Contains((dir / name).string() + ": cannot read it")) << name;
  }
}

TEST_F(RenderWindowTest, PauseButtonClickOpensThePanelWithArabicAndChineseText) {
  Frames(30);
  Click("PauseBtn");
  // Checked before any further world frame: the click takes effect while its events are being
  // polled.
  ASSERT_TRUE(world_.Find("PausePanel")) << "the click did not reach the pause button";
  EXPECT_EQ(world_.timeScale(), 0);
  Frames(1);
  RgbaImage paused = Shoot("pause_panel.png");
  ExpectNotBlank(paused, "pause panel");
  ScreenRect arabicBox;
  EXPECT_GT(LabelChange(paused, "ArabicLabel", &arabicBox), 0.04) << "the Arabic text is not drawn";
  EXPECT_GT(CountNear(paused, arabicBox, 255, 217, 51), 150u) << "too few yellow text pixels in the Arabic label";
  EXPECT_GT(LabelChange(paused, "ChineseLabel"), 0.03) << "the Chinese and Japanese text is not drawn";

  Click("ResumeButton");
  EXPECT_FALSE(world_.Find("PausePanel"));
  EXPECT_EQ(world_.timeScale(), 1);
  Frames(1);
  Key(SDLK_ESCAPE, true);
  Key(SDLK_ESCAPE, false);
  EXPECT_TRUE(world_.Find("PausePanel")) << "Escape did not press the pause button";
}

TEST_F(RenderWindowTest, KeysAndHoldButtonsDriveTheVehicleInputs) {
  Frames(1);
  Key(SDLK_w, true);
  EXPECT_TRUE(world_.input().Held(VehicleInput::kThrottle));
  // Two keys feed the same input, so letting go of one must not release the throttle while the
  // other is down.
  Key(SDLK_UP, true);
  Key(SDLK_w, false);
  EXPECT_TRUE(world_.input().Held(VehicleInput::kThrottle)) << "Up is still held";
  Key(SDLK_UP, false);
  EXPECT_FALSE(world_.input().Held(VehicleInput::kThrottle));
  Key(SDLK_SPACE, true);
  EXPECT_TRUE(world_.input().Held(VehicleInput::kBrake));
  Key(SDLK_SPACE, false);

  const UiItem* go = fe().ui().Find("ThrottleBtn", UiItemKind::kImage);
  ASSERT_NE(go, nullptr);
  Mouse(go->rect.x + 10, go->rect.y + 10, true);
  EXPECT_TRUE(world_.input().Held(VehicleInput::kThrottle));
  Mouse(go->rect.x + 10, go->rect.y + 10, false);
  EXPECT_FALSE(world_.input().Held(VehicleInput::kThrottle));
}

TEST_F(RenderWindowTest, ShadowSwitchAndSkyRotationChangeThePicture) {
  Frames(20);
  auto* settings = world_.GetService<RenderSettings>();
  RgbaImage shadowed = Shoot("course_shadows_on.png");
  // No world frame runs between the two shots, so the shadow switch is the only setting that
  // differs between them.
  settings->shadows = false;
  RgbaImage plain = Shoot("course_shadows_off.png");
  EXPECT_GT(CountShadowed(plain, shadowed), 2000u) << "shadows darken nothing";

  // The top 12 % of the picture, about 86 rows at a height of 720, where the sky is expected.
  const ScreenRect skyBand{0, 0, static_cast<float>(plain.width), plain.height * 0.12f};
  settings->skybox->SetFloat("_Rotation", settings->skybox->GetFloat("_Rotation") + 90);
  RgbaImage turned = Capture();
  EXPECT_GT(ChangedShare(plain, turned, skyBand), 0.02) << "the sky did not turn";
}

TEST_F(RenderWindowTest, ParticleEffectsStopAndStartWithTheirObjects) {
  Frames(30);
  GameObject* boost = world_.Find("BoostFx");
  ASSERT_NE(boost, nullptr);
  const RgbaImage on = Capture();
  boost->SetActive(false);
  Frames(1);
  const RgbaImage off = Capture();
  // The boost glows pale blue behind the bike, down towards the bottom of the screen, over a grey road.
  const ScreenRect trail{on.width * 0.2f, on.height * 0.65f, on.width * 0.3f, on.height * 0.35f};
  // On a 1280x720 picture the box covers roughly x 256 to 640 and y 468 to 720. The wide tolerance
  // of 150 takes in glow blended with the road behind it.
  auto glow = [&](const RgbaImage& p) { return CountNear(p, trail, 200, 230, 255, 150); };
  EXPECT_GT(glow(on), 300u) << "no boost glow to begin with";
  EXPECT_LT(glow(off), 30u) << "the boost did not go out";
  boost->SetActive(true);
  // The effect needs some frames to emit enough particles again before the glow can be measured.
  Frames(20);
  EXPECT_GT(glow(Capture()), 300u) << "the boost did not start again";
}

TEST_F(RenderWindowTest, ResizedWindowScalesTheHud) {
  Frames(1);
  // Relies on the front end's window being the first one SDL created in this process, as SDL
  // numbers windows from 1.
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  const ScreenRect before = fe().ui().Find("TimeShow", UiItemKind::kText)->rect;
  SDL_SetWindowSize(window, 960, 540);
  // Gives up after 50 frames so that a resize that never arrives fails the checks below instead of
  // hanging the test.
  for (int i = 0; i < 50 && fe().width() != 960; ++i) Frames(1);  // the X server answers asynchronously
  EXPECT_EQ(fe().width(), 960);
  EXPECT_EQ(fe().height(), 540);
  Frames(1);
  const ScreenRect after = fe().ui().Find("TimeShow", UiItemKind::kText)->rect;
  // The width falls from 1280 to 960, a factor of 0.75, and the centred label must stay on the new
  // middle, 480.
  EXPECT_FLOAT_EQ(after.width, before.width * 0.75f);
  EXPECT_FLOAT_EQ(after.x + after.width / 2, 480);
  RgbaImage small = Shoot("course_960x540.png");
  EXPECT_EQ(small.width, 960);
  ExpectNotBlank(small, "resized");
  EXPECT_GT(LabelChange(small, "TimeShow"), 0.04) << "the timer's text is not drawn after the resize";
  // Restores the size because the following tests use the same window.
  SDL_SetWindowSize(window, 1280, 720);
  for (int i = 0; i < 50 && fe().width() != 1280; ++i) Frames(1);
  EXPECT_EQ(fe().width(), 1280);
}

// Without a window manager (Xvfb) the size stays; SDL's fullscreen flag shows the toggle.
TEST_F(RenderWindowTest, F11TogglesFullscreen) {
  Frames(1);
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  auto fullscreen = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  EXPECT_FALSE(fullscreen());
  Key(SDLK_F11, true);
  Key(SDLK_F11, false);
  EXPECT_TRUE(fullscreen());
  // The second press also returns the shared window to its windowed state for whatever runs next.
  Key(SDLK_F11, true);
  Key(SDLK_F11, false);
  EXPECT_FALSE(fullscreen());
  Frames(1);
}

}  // namespace
}  // namespace engine

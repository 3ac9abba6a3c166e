// The OGRE window backend: an OgreBites SDL2 context with our own root,
// plugins, log and event loop; the scene mirror and the ImGui UI painter.

#include <OgreApplicationContext.h>
#include <OgreImGuiOverlay.h>
#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>
#include <OgreRTShaderSystem.h>
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Ogre.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"
#include "engine/render/art.h"
#include "engine/render/front_end.h"
#include "engine/render/input_router.h"
#include "engine/render/ogre/ogre_scene_mirror.h"
#include "engine/render/ogre/ogre_ui_painter.h"

namespace engine {
namespace {

constexpr const char* kRenderSystem = "OpenGL 3+ Rendering Subsystem";
// Mesa's shader cache maps its index file shared and writes into it as shaders are compiled. Made with
// ftruncate it is sparse: once the disk is full, the first write into a page with no block behind it ends
// the process with SIGBUS. Giving every index its blocks up front turns a full disk into cache writes
// that fail quietly. Returns "" or the first file that could not be given them, and why.
std::string ReserveShaderCacheIndexes(const std::filesystem::path& cacheDir) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(cacheDir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename() != "index" || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const int fd = ::open(it->path().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info {};
    int rc = ::fstat(fd, &info) == 0 && info.st_size > 0 ? ::posix_fallocate(fd, 0, info.st_size) : 0;
    ::close(fd);
    if (rc != 0) return it->path().string() + ": " + std::strerror(rc);
  }
  return {};
}

// A screenshot of a 4K screen as PNG is well under this.
constexpr size_t kMaxPictureFileBytes = 128u << 20;

// OGRE's log lines become ours; nothing goes to Ogre.log or the console.
class LogBridge final : public Ogre::LogListener {
 public:
  void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                     bool& skip) override {
    // Warnings rank below critical, so they come out as info.
    if (level >= Ogre::LML_CRITICAL)
      LogError("OGRE: {}", message);
    else
      LogInfo("OGRE: {}", message);
    // Tells OGRE's own log to drop the message now that it has been passed on.
    skip = true;
  }
};

// OgreBites' context with its config files, dialog, resource lookup and event polling replaced.
// initApp calls createRoot, then oneTimeConfig, and setup only if that returned true.
class Context final : public OgreBites::ApplicationContext {
 public:
  Context(const WindowSettings& settings, std::function<void()> onRenderingQueued)
      : OgreBites::ApplicationContext(settings.title),
        settings_(settings),
        onRenderingQueued_(std::move(onRenderingQueued)) {}

  void createRoot() override {
    // No plugins.cfg, ogre.cfg or Ogre.log: everything is set here.
    mRoot = OGRE_NEW Ogre::Root("", "", "");
    // The render system has to be loaded before oneTimeConfig asks for it by name; the STBI codec
    // is what reads and writes picture files.
    for (const char* plugin : {"RenderSystem_GL3Plus", "Codec_STBI", "Plugin_ParticleFX"})
      mRoot->loadPlugin(std::string(AIRTIME_OGRE_PLUGIN_DIR) + "/" + plugin);
    // The base class makes this in its own createRoot, which is replaced here. Open adds it to the
    // scene's render queue, which is how overlays get drawn.
    mOverlaySystem = OGRE_NEW Ogre::OverlaySystem();
  }

  // Replaces the config dialog: the GL3+ renderer with our settings.
  bool oneTimeConfig() override {
    Ogre::RenderSystem* rs = mRoot->getRenderSystemByName(kRenderSystem);
    if (!rs) {
      LogError("Renderer: OGRE has no '{}'", kRenderSystem);
      return false;
    }
    // The window starts windowed even when fullscreen is wanted; Open switches it through SDL
    // afterwards.
    rs->setConfigOption("Full Screen", "No");
    rs->setConfigOption("VSync", settings_.vsync ? "Yes" : "No");
    mRoot->setRenderSystem(rs);
    return true;
  }

  void setup() override {
    // False: OGRE makes no window itself. createWindow opens the SDL one, and with it the GL
    // context that the shader system and resources below need.
    mRoot->initialise(false);
    createWindow(mAppName, static_cast<uint32_t>(settings_.width), static_cast<uint32_t>(settings_.height));
    // Before the shader system starts, as that looks for its library in these locations.
    locateResources();
    initialiseRTShaderSystem();
    loadResources();
    // Without this frameRenderingQueued is not called and no picture is captured.
    mRoot->addFrameListener(this);
  }

  void locateResources() override {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::string media = AIRTIME_OGRE_MEDIA_DIR;
    groups.addResourceLocation(media + "/RTShaderLib/GLSL", "FileSystem", Ogre::RGN_INTERNAL);
    groups.addResourceLocation(media + "/ShadowVolume", "FileSystem", Ogre::RGN_INTERNAL);
  }

  // The front end reads SDL's events itself.
  void pollEvents() override {}

  bool frameRenderingQueued(const Ogre::FrameEvent& evt) override {
    // The frame has been drawn but the buffers are not yet swapped, so the back buffer still holds
    // the finished picture.
    onRenderingQueued_();
    return OgreBites::ApplicationContext::frameRenderingQueued(evt);
  }

  SDL_Window* nativeWindow() const { return mWindows.empty() ? nullptr : mWindows[0].native; }

 private:
  WindowSettings settings_;
  std::function<void()> onRenderingQueued_;
};

// SDL's keycodes to X11 keysyms: printable keys are the same characters, the rest by table.
Key MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP:
      return Key::kUp;
    case SDLK_DOWN:
      return Key::kDown;
    case SDLK_LEFT:
      return Key::kLeft;
    case SDLK_RIGHT:
      return Key::kRight;
    case SDLK_ESCAPE:
      return Key::kEscape;
    case SDLK_RETURN:
      return Key::kReturn;
    case SDLK_KP_ENTER:
      return Key::kKeypadEnter;
    case SDLK_TAB:
      return Key{0xff09};
    case SDLK_BACKSPACE:
      return Key{0xff08};
    case SDLK_DELETE:
      return Key{0xffff};
    case SDLK_INSERT:
      return Key{0xff63};
    case SDLK_HOME:
      return Key{0xff50};
    case SDLK_END:
      return Key{0xff57};
    case SDLK_PAGEUP:
      return Key{0xff55};
    case SDLK_PAGEDOWN:
      return Key{0xff56};
    case SDLK_LSHIFT:
      return Key{0xffe1};
    case SDLK_RSHIFT:
      return Key{0xffe2};
    case SDLK_LCTRL:
      return Key{0xffe3};
    case SDLK_RCTRL:
      return Key{0xffe4};
    case SDLK_LALT:
      return Key{0xffe9};
    case SDLK_RALT:
      return Key{0xffea};
    case SDLK_LGUI:
      return Key{0xffeb};
    case SDLK_RGUI:
      return Key{0xffec};
    case SDLK_CAPSLOCK:
      return Key{0xffe5};
    case SDLK_APPLICATION:
      return Key{0xff67};
    case SDLK_PAUSE:
      return Key{0xff13};
    case SDLK_PRINTSCREEN:
      return Key{0xff61};
    default:
      break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return Key{0xffbe + static_cast<uint32_t>(k - SDLK_F1)};
  if (k >= SDLK_F13 && k <= SDLK_F24) return Key{0xffca + static_cast<uint32_t>(k - SDLK_F13)};
  if (k >= 0x20 && k < 0x7f) return Key{static_cast<uint32_t>(k >= 'A' && k <= 'Z' ? k - 'A' + 'a' : k)};
  return Key::kOther;
}

// A steady clock, so setting the system time cannot upset the UI's frame time; only differences
// between two readings mean anything.
double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

class OgreFrontEnd final : public FrontEnd {
 public:
  ~OgreFrontEnd() override { Close(); }

  bool Open(const WindowSettings& settings) override {
    if (context_) return true;
    settings_ = settings;
    if (!PrepareCacheDir()) return false;
    // Without a display there is no GL context to be had; say so before OGRE tries.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
      LogError("Renderer: cannot open a window: {}", SDL_GetError());
      return false;
    }
    // OGRE's GL renderer needs GLX; SDL alone would settle for an offscreen driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") {
      LogError("Renderer: cannot open a window: no X display (SDL's video driver is '{}')", driver ? driver : "none");
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
      return false;
    }
    try {
      logs_ = std::make_unique<Ogre::LogManager>();
      Ogre::Log* log = logs_->createLog("airtime", true, false, true);
      log->setLogDetail(Ogre::LL_NORMAL);
      log->addListener(&logBridge_);
      context_ = std::make_unique<Context>(settings_, [this] { OnRenderingQueued(); });
      context_->getFSLayer().setHomePath((settings_.cacheDir / "ogre").string() + "/");
      context_->initApp();
      if (std::string error = ReserveShaderCacheIndexes(settings_.cacheDir); !error.empty())
        LogError(
            "Renderer: the shader cache's index {} cannot be given its disk space; if the disk fills, the "
            "cache may end the game",
            error);
      Ogre::Root* root = context_->getRoot();
      window_ = context_->getRenderWindow();
      if (!root || !window_) throw std::runtime_error("OGRE made no window");
      initialised_ = true;

      scene_ = root->createSceneManager();
      Ogre::RTShader::ShaderGenerator::getSingleton().addSceneManager(scene_);
      scene_->addRenderQueueListener(context_->getOverlaySystem());
      mirror_ = std::make_unique<OgreSceneMirror>(*scene_);
      mirror_->SetArt(art_);
      Ogre::Viewport* vp = window_->addViewport(mirror_->camera());
      vp->setBackgroundColour(Ogre::ColourValue(0.55f, 0.7f, 0.9f));
      // Stencil with depth: one whole-word clear, where depth alone makes llvmpipe keep the stencil bits.
      vp->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL);
      vp->setMaterialScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);

      auto* imgui = new Ogre::ImGuiOverlay();
      painter_.LoadFonts();
      imgui->setZOrder(300);
      imgui->show();
      Ogre::OverlayManager::getSingleton().addOverlay(imgui);  // the manager owns it
      painter_.ConfigureFontTexture();

      if (settings_.fullscreen) ToggleFullscreen();
      for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenGamepad(i);
      lastRender_ = Seconds();
      LogInfo("Renderer: window {}x{} on {}", window_->getWidth(), window_->getHeight(),
              root->getRenderSystem()->getName());
      return true;
    } catch (const std::exception& e) {
      LogError("Renderer: cannot start OGRE: {}", e.what());
      Close();
      return false;
    }
  }

  void SetArt(std::shared_ptr<Art> art) override {
    art_ = art;
    if (mirror_) mirror_->SetArt(art);
    painter_.SetArt(std::move(art));
  }

  bool drawsPictures() const override { return true; }

  InputRouter& Router(World& world) override { return router_.For(world); }

  bool PollEvents(World& world) override {
    if (!context_) return false;
    Router(world);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            window_->resize(static_cast<unsigned>(ev.window.data1), static_cast<unsigned>(ev.window.data2));
            window_->windowMovedOrResized();
          } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            router_->ReleaseAll();
          } else if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
            closed_ = true;
          }
          break;
        case SDL_KEYDOWN:
          if (ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) ToggleFullscreen();
          router_->KeyDown(MapKey(ev.key.keysym.sym), &ui_);
          break;
        case SDL_KEYUP:
          router_->KeyUp(MapKey(ev.key.keysym.sym));
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.button == SDL_BUTTON_LEFT)
            router_->PointerDown(ui_, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.button == SDL_BUTTON_LEFT)
            router_->PointerUp(ui_, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
          break;
        case SDL_MOUSEMOTION:
          router_->PointerMove(static_cast<float>(ev.motion.x), static_cast<float>(width()));
          break;
        case SDL_FINGERDOWN:
          router_->PointerDown(ui_, ev.tfinger.x * static_cast<float>(width()),
                               ev.tfinger.y * static_cast<float>(height()));
          break;
        case SDL_FINGERUP:
          router_->PointerUp(ui_, ev.tfinger.x * static_cast<float>(width()),
                             ev.tfinger.y * static_cast<float>(height()));
          break;
        case SDL_CONTROLLERDEVICEADDED:
          OpenGamepad(ev.cdevice.which);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          if (gamepad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gamepad_)) == ev.cdevice.which) {
            SDL_GameControllerClose(gamepad_);
            gamepad_ = nullptr;
            router_->GamepadGone();
            LogInfo("Gamepad disconnected");
          }
          break;
        default:
          break;
      }
    }
    if (gamepad_) router_->Gamepad(ReadGamepad(), &ui_);
    return !closed_;
  }

  void Render(World& world) override {
    if (!context_) return;
    const int w = width(), h = height();
    mirror_->Sync(world);
    ui_ = LayOutUi(world, w, h, [this, w, h](Vec3 p) { return mirror_->Project(p, w, h); });
    const double now = Seconds();
    painter_.Paint(ui_, router_ ? router_->pressedButton() : Handle<Button>{},
                   router_ ? router_->focusedButton() : Handle<Button>{}, static_cast<float>(now - lastRender_));
    lastRender_ = now;
    try {
      context_->getRoot()->renderOneFrame();
    } catch (const std::exception& e) {
      LogError("Renderer: drawing the frame failed: {}", e.what());
    }
    captureNext_ = false;
    painter_.AfterFrame();
  }

  void CaptureNextFrame() override { captureNext_ = true; }
  const RgbaImage& Picture() const override { return picture_; }

  bool SaveScreenshot(const std::filesystem::path& file) override {
    if (picture_.empty()) {
      LogError("Screenshot {}: no frame was captured", file.string());
      return false;
    }
    std::error_code ec;
    // The error code is not looked at: if the folder is missing, the save below fails and is
    // logged.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    try {
      Ogre::Image image;
      // Wraps the pixels of picture_ without copying them, so they have to stay in place until the
      // save is done.
      image.loadDynamicImage(picture_.pixels.data(), static_cast<uint32_t>(picture_.width),
                             static_cast<uint32_t>(picture_.height), 1, Ogre::PF_BYTE_RGBA);
      image.save(file.string());
      return true;
    } catch (const std::exception& e) {
      LogError("Screenshot {}: cannot write it: {}", file.string(), e.what());
      return false;
    }
  }

  std::optional<RgbaImage> LoadPicture(const std::filesystem::path& file) override {
    if (!context_) return std::nullopt;
    TextFileRead read = ReadTextFile(file, kMaxPictureFileBytes);
    if (!read.text) {
      LogError("Picture {}: cannot read it: {}", file.string(), read.error);
      return std::nullopt;
    }
    try {
      Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(read.text->data(), read.text->size(), false, true));
      Ogre::Image image;
      image.load(stream, file.extension().string().substr(file.extension().empty() ? 0 : 1));
      RgbaImage out;
      out.width = static_cast<int>(image.getWidth());
      out.height = static_cast<int>(image.getHeight());
      out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
      Ogre::PixelBox dst(image.getWidth(), image.getHeight(), 1, Ogre::PF_BYTE_RGBA, out.pixels.data());
      Ogre::PixelUtil::bulkPixelConversion(image.getPixelBox(), dst);
      return out;
    } catch (const std::exception& e) {
      LogError("Picture {}: cannot read it: {}", file.string(), e.what());
      return std::nullopt;
    }
  }

  const UiFrame& ui() const override { return ui_; }
  int width() const override { return window_ ? static_cast<int>(window_->getWidth()) : 0; }
  int height() const override { return window_ ? static_cast<int>(window_->getHeight()) : 0; }

 private:
  bool PrepareCacheDir() {
    if (settings_.cacheDir.empty()) {
      LogError("Renderer: no cache directory given");
      return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(settings_.cacheDir, ec);
    if (ec) {
      LogError("Renderer: cannot create the cache directory {}: {}", settings_.cacheDir.string(), ec.message());
      return false;
    }
    // Mesa's shader cache and SDL follow XDG_CACHE_HOME; OGRE's own files follow the Bites home path.
    setenv("XDG_CACHE_HOME", settings_.cacheDir.c_str(), 1);
    if (std::string error = ReserveShaderCacheIndexes(settings_.cacheDir); !error.empty()) {
      LogError("Renderer: the shader cache's index {} cannot be given its disk space; the cache stays off", error);
      setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }
    return true;
  }

  // Called within renderOneFrame on every frame, so it returns at once unless a capture was asked
  // for.
  void OnRenderingQueued() {
    if (!captureNext_ || !window_) return;
    RgbaImage shot;
    shot.width = width();
    shot.height = height();
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height * 4);
    // Only describes the memory of shot, so the copy below writes straight into its pixels.
    Ogre::PixelBox box(static_cast<uint32_t>(shot.width), static_cast<uint32_t>(shot.height), 1, Ogre::PF_BYTE_RGBA,
                       shot.pixels.data());
    window_->copyContentsToMemory(Ogre::Box(0, 0, box.getWidth(), box.getHeight()), box, Ogre::RenderTarget::FB_BACK);
    // The back buffer's alpha is whatever the scene left there; a screenshot is opaque.
    for (size_t i = 3; i < shot.pixels.size(); i += 4) shot.pixels[i] = 255;
    // Replaced only when the copy is complete: if that throws, Render logs it and the earlier
    // picture stays.
    picture_ = std::move(shot);
    captureNext_ = false;
  }

  void ToggleFullscreen() {
    SDL_Window* native = context_ ? context_->nativeWindow() : nullptr;
    if (!native) return;
    fullscreen_ = !fullscreen_;
    // Desktop fullscreen keeps the screen's resolution. The new size comes back as a SIZE_CHANGED
    // event, which is where OGRE's window is resized.
    SDL_SetWindowFullscreen(native, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  void OpenGamepad(int index) {
    // One pad at a time: the first stays until it is removed. Joysticks that SDL has no controller
    // mapping for are passed over.
    if (gamepad_ || !SDL_IsGameController(index)) return;
    gamepad_ = SDL_GameControllerOpen(index);
    if (gamepad_)
      LogInfo("Gamepad connected: {}", SDL_GameControllerName(gamepad_) ? SDL_GameControllerName(gamepad_) : "unnamed");
  }

  GamepadState ReadGamepad() const {
    auto axis = [&](SDL_GameControllerAxis a) {
      return static_cast<float>(SDL_GameControllerGetAxis(gamepad_, a)) / 32767.0f;
    };
    auto button = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(gamepad_, b) != 0; };
    GamepadState s;
    s.leftX = axis(SDL_CONTROLLER_AXIS_LEFTX);
    s.leftY = axis(SDL_CONTROLLER_AXIS_LEFTY);
    s.rightX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
    s.rightY = axis(SDL_CONTROLLER_AXIS_RIGHTY);
    s.leftTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    s.rightTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    s.south = button(SDL_CONTROLLER_BUTTON_A);
    s.east = button(SDL_CONTROLLER_BUTTON_B);
    s.west = button(SDL_CONTROLLER_BUTTON_X);
    s.north = button(SDL_CONTROLLER_BUTTON_Y);
    s.start = button(SDL_CONTROLLER_BUTTON_START);
    s.back = button(SDL_CONTROLLER_BUTTON_BACK);
    s.leftShoulder = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    s.rightShoulder = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    s.dpadUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    s.dpadDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    s.dpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    s.dpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    return s;
  }

  // Also cleans up after a failed Open, and calling it again changes nothing. The mirror goes
  // first because it refers to the scene, which dies with the context.
  void Close() {
    if (gamepad_) SDL_GameControllerClose(gamepad_);
    gamepad_ = nullptr;
    mirror_.reset();
    if (context_ && initialised_) {
      try {
        context_->closeApp();
      } catch (const std::exception& e) {
        LogError("Renderer: shutting OGRE down: {}", e.what());
      }
      context_.reset();
    } else {
      // A start that failed half way leaves OGRE's singletons half built; tearing them
      // down asserts, so the root is left to the process exit.
      (void)context_.release();
    }
    initialised_ = false;
    // After the context, as OGRE still logs while it shuts down.
    logs_.reset();
    window_ = nullptr;
    scene_ = nullptr;
  }

  WindowSettings settings_;
  LogBridge logBridge_;
  std::unique_ptr<Ogre::LogManager> logs_;
  std::unique_ptr<Context> context_;
  Ogre::RenderWindow* window_ = nullptr;
  Ogre::SceneManager* scene_ = nullptr;
  std::unique_ptr<OgreSceneMirror> mirror_;
  std::shared_ptr<Art> art_;
  OgreUiPainter painter_;
  SDL_GameController* gamepad_ = nullptr;
  UiFrame ui_;
  WorldRouter router_{ui_};
  RgbaImage picture_;
  double lastRender_ = 0;
  bool initialised_ = false;
  bool captureNext_ = false;
  bool closed_ = false;
  // Flipped by ToggleFullscreen, which both Open and F11 go through.
  bool fullscreen_ = false;
};

}  // namespace

std::unique_ptr<FrontEnd> CreateOgreFrontEnd() { return std::make_unique<OgreFrontEnd>(); }

}  // namespace engine

// The module's one entry point, looked up by name after dlopen.
extern "C" engine::FrontEnd* airtime_create_ogre_front_end() { return engine::CreateOgreFrontEnd().release(); }

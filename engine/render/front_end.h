#pragma once
// The window backend the game is shown through: window, renderer, UI and
// input. Game code never sees it; the app opens one for windowed runs. The
// OGRE backend is built when AIRTIME_WITH_OGRE is on; the null backend is
// always there and draws nothing.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/fwd.h"
#include "engine/render/fwd.h"
#include "engine/render/rgba_image.h"
#include "engine/ui/ui_layout.h"

namespace engine {

struct WindowSettings {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Airtime";
  // The only place the renderer, the GL driver and SDL may write (shader caches, config).
  std::filesystem::path cacheDir;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Opens the window; false (the reason logged) when it cannot.
  virtual bool Open(const WindowSettings& settings) = 0;
  // The game's models, textures and pictures; without them primitives and plain colours.
  virtual void SetArt(std::shared_ptr<Art> art) = 0;
  // True for a backend that puts pictures on a screen.
  virtual bool drawsPictures() const = 0;
  // Window, keyboard, mouse and gamepad events since the last call, applied to
  // the world's input and buttons. False once the player has closed the window.
  virtual bool PollEvents(World& world) = 0;
  // Draws the world as the frame left it.
  virtual void Render(World& world) = 0;
  // The next Render also keeps its picture for Picture() and SaveScreenshot().
  virtual void CaptureNextFrame() = 0;
  // The last captured picture; empty when none was captured.
  virtual const RgbaImage& Picture() const = 0;
  // Writes the last captured picture as PNG, creating its folder; false (logged) on failure.
  virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;
  // Reads a picture file back with the backend's codecs; empty when it cannot.
  virtual std::optional<RgbaImage> LoadPicture(const std::filesystem::path& file) = 0;
  // The router the window's own events go through (made on first use), so scripted taps and keys mix with
  // them exactly as a player's do.
  virtual InputRouter& Router(World& world) = 0;
  // The UI as the last Render laid it out.
  virtual const UiFrame& ui() const = 0;
  // The drawable size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// Draws nothing; lays the UI out at the window size so clicks still land.
std::unique_ptr<FrontEnd> CreateNullFrontEnd();
// The window backend of this build: OGRE when built with it, else the null one.
std::unique_ptr<FrontEnd> CreateWindowFrontEnd();
// The OGRE front end itself, for code linked against the backend.
std::unique_ptr<FrontEnd> CreateOgreFrontEnd();
// OGRE from the module file; the null front end, after a logged error naming the file and the cause, when the
// module cannot be loaded.
std::unique_ptr<FrontEnd> LoadWindowFrontEnd(const std::filesystem::path& module);

}  // namespace engine

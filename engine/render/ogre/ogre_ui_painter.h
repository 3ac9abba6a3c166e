#pragma once
// Paints a laid-out UI frame through the ImGui overlay compiled into OGRE:
// rectangles for images, panels and buttons, TrueType text (DejaVu for
// Latin, Greek, Cyrillic and Arabic; Noto CJK merged in for Chinese and
// Japanese). CJK glyphs join the font atlas as texts first use them.

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/art.h"
#include "engine/ui/ui_layout.h"

struct ImFont;

namespace engine {

class OgreUiPainter {
 public:
  // Where the pictures of the images' sprites come from; without it images paint their colour.
  void SetArt(std::shared_ptr<Art> art) { art_ = std::move(art); }
  // Reads the font files and fills ImGui's atlas; before the overlay is first shown.
  void LoadFonts();
  // Smooth scaling for the atlas texture; once the overlay has its material.
  void ConfigureFontTexture();
  // Starts an ImGui frame of that size and paints the items into it.
  void Paint(const UiFrame& frame, const Handle<Button>& pressed, const Handle<Button>& focused, float dt);
  // After OGRE has drawn the frame: grows the atlas when texts used glyphs it lacks.
  void AfterFrame();

 private:
  void BuildAtlas();
  void NoteGlyphs(const std::string& text);
  void DrawText(const UiItem& item);
  void DrawPicture(const UiItem& item, const std::string& sprite, Color colour, float scale);
  // The OGRE texture handle of a sprite's picture, made on first use; 0 when there is none.
  size_t TextureFor(const std::string& sprite);

  std::shared_ptr<Art> art_;
  std::unordered_map<std::string, size_t> textures_;

  std::string latinFont_;
  std::string cjkFont_;
  std::vector<unsigned short> latinRanges_;
  std::vector<unsigned short> cjkRanges_;
  std::set<char32_t> cjkGlyphs_;
  std::set<char32_t> wantedGlyphs_;
  std::unordered_set<std::string> checkedTexts_;
  ImFont* small_ = nullptr;
  ImFont* large_ = nullptr;
  bool frameOpen_ = false;
};

}  // namespace engine

#include "engine/render/ogre/ogre_ui_painter.h"

#include <Ogre.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/ui/arabic_shaper.h"

namespace engine {
namespace {

constexpr const char* kLatinFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kCjkFontFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
// The CJK collection is about 20 MB; a font file far past that is not one.
constexpr size_t kMaxFontFileBytes = 64u << 20;
constexpr int kCjkSimplifiedChinese = 2;  // face index in the collection
// The two sizes baked into the atlas, in pixels; DrawText scales the nearer suitable one to the
// size an item asks for.
constexpr float kSmallPixels = 26;
constexpr float kLargePixels = 60;

// Basic Latin to Latin Extended-B, Greek, Cyrillic, Arabic, punctuation, currency, Arabic presentation forms.
constexpr unsigned short kLatinRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x0600,
                                           0x06FF, 0x2000, 0x206F, 0x20A0, 0x20CF, 0xFB50, 0xFDFF,
                                           0xFE70, 0xFEFF, 0xFFFD, 0xFFFD, 0};

bool InLatinRanges(char32_t c) {
  // The table holds inclusive first and last pairs, so the loop steps by two and ends at the
  // closing 0.
  for (size_t i = 0; kLatinRanges[i]; i += 2)
    if (c >= kLatinRanges[i] && c <= kLatinRanges[i + 1]) return true;
  return false;
}

bool IsCjk(char32_t c) {
  // Kana and the common ideographs lie in the first range, full-width forms in the last. Hangul
  // syllables, from 0xAC00, fall outside.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// One such character is enough: a mixed line counts as right-to-left, and DrawText then leaves it
// unwrapped even when it is wider than its box.
bool IsRightToLeft(const std::u32string& s) {
  return std::any_of(s.begin(), s.end(),
                     [](char32_t c) { return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFEFF); });
}

// The whole font file, or empty (with why logged) when it is not one the painter can take.
std::string ReadFont(const char* path) {
  TextFileRead read = ReadTextFile(path, kMaxFontFileBytes);
  if (!read.text) LogError("Renderer: the font {} cannot be read: {}", path, read.error);
  return read.text.value_or(std::string());
}

ImU32 ToImColor(Color c) {
  // Adding a half rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. Values outside 0 to 1
  // are clamped first, so no channel spills into its neighbour.
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// The rectangle's corners, from its top left clockwise, turned by `degrees` clockwise about its centre.
std::array<ImVec2, 4> Turned(const ScreenRect& r, float degrees) {
  const float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
  const float cx = r.x + r.width / 2, cy = r.y + r.height / 2, hx = r.width / 2, hy = r.height / 2;
  std::array<ImVec2, 4> out;
  const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  for (size_t i = 0; i < 4; ++i)
    out[i] = ImVec2(cx + corners[i][0] * c - corners[i][1] * s, cy + corners[i][0] * s + corners[i][1] * c);
  return out;
}

}  // namespace

void OgreUiPainter::LoadFonts() {
  // ImGui would otherwise write imgui.ini into the working directory.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().LogFilename = nullptr;
  latinFont_ = ReadFont(kLatinFontFile);
  cjkFont_ = ReadFont(kCjkFontFile);
  if (latinFont_.empty()) LogError("Renderer: cannot read the font {}; texts use a fallback font", kLatinFontFile);
  if (cjkFont_.empty())
    LogError("Renderer: cannot read the font {}; Chinese and Japanese texts will not show", kCjkFontFile);
  latinRanges_.assign(std::begin(kLatinRanges), std::end(kLatinRanges));
  BuildAtlas();
}

void OgreUiPainter::BuildAtlas() {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // Destroys the old ImFont objects, so small_ and large_ dangle until they are assigned again
  // below.
  atlas->Clear();
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  cjkRanges_.clear();
  // Joins neighbouring code points into first and last pairs: 0x4E00, 0x4E01, 0x4E03 become
  // 0x4E00-0x4E01 and 0x4E03-0x4E03. ImGui reads this array during Build, which is why it is a
  // member and ends in 0.
  for (auto it = cjkGlyphs_.begin(); it != cjkGlyphs_.end();) {
    char32_t first = *it, last = *it;
    for (++it; it != cjkGlyphs_.end() && *it == last + 1; ++it) last = *it;
    cjkRanges_.push_back(static_cast<unsigned short>(first));
    cjkRanges_.push_back(static_cast<unsigned short>(last));
  }
  cjkRanges_.push_back(0);

  auto add = [&](float pixels) -> ImFont* {
    // Without the Latin font there is only ImGui's built-in one, and the CJK font is not merged
    // into it.
    if (latinFont_.empty()) {
      ImFontConfig fallback;
      fallback.SizePixels = pixels;
      return atlas->AddFontDefault(&fallback);
    }
    ImFontConfig latin;
    // The vector owns the bytes. Left at its default of true, the atlas would free them itself on
    // Clear.
    latin.FontDataOwnedByAtlas = false;
    ImFont* font = atlas->AddFontFromMemoryTTF(latinFont_.data(), static_cast<int>(latinFont_.size()), pixels, &latin,
                                               latinRanges_.data());
    // A size of 1 is the terminator alone, meaning no CJK character has been needed yet.
    if (!cjkFont_.empty() && cjkRanges_.size() > 1) {
      ImFontConfig cjk;
      cjk.FontDataOwnedByAtlas = false;
      // Merging adds the glyphs to the font added just before, so this call must directly follow
      // the Latin one.
      cjk.MergeMode = true;
      cjk.FontNo = kCjkSimplifiedChinese;
      atlas->AddFontFromMemoryTTF(cjkFont_.data(), static_cast<int>(cjkFont_.size()), pixels, &cjk, cjkRanges_.data());
    }
    return font;
  };
  small_ = add(kSmallPixels);
  large_ = add(kLargePixels);
  atlas->Build();
}

// Text at sizes other than the baked ones is stretched from the atlas, hence the smooth filtering.
// Does nothing unless the ImGui material already exists.
void OgreUiPainter::ConfigureFontTexture() {
  Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName("ImGui/material", Ogre::RGN_INTERNAL);
  if (!m) return;
  for (Ogre::Technique* t : m->getTechniques())
    for (Ogre::Pass* p : t->getPasses())
      for (Ogre::TextureUnitState* tus : p->getTextureUnitStates()) tus->setTextureFiltering(Ogre::TFO_BILINEAR);
}

void OgreUiPainter::AfterFrame() {
  if (wantedGlyphs_.empty()) return;
  cjkGlyphs_.insert(wantedGlyphs_.begin(), wantedGlyphs_.end());
  wantedGlyphs_.clear();
  BuildAtlas();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  Ogre::TexturePtr tex = Ogre::TextureManager::getSingleton().getByName("ImGui/FontTex", Ogre::RGN_INTERNAL);
  if (!tex) return;
  // Resized in place: the overlay and its material keep pointing at this texture.
  if (tex->getWidth() != static_cast<uint32_t>(width) || tex->getHeight() != static_cast<uint32_t>(height)) {
    // The new size only takes effect when the internal resources are created, so the old ones are
    // released first.
    tex->freeInternalResources();
    tex->setWidth(static_cast<uint32_t>(width));
    tex->setHeight(static_cast<uint32_t>(height));
    tex->createInternalResources();
  }
  tex->getBuffer()->blitFromMemory(Ogre::PixelBox(
      Ogre::Box(0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)), Ogre::PF_BYTE_RGBA, pixels));
}

void OgreUiPainter::NoteGlyphs(const std::string& text) {
  if (cjkFont_.empty() || checkedTexts_.contains(text)) return;
  // The set only saves decoding a text again each frame, so emptying it costs one more scan per
  // text; it keeps changing texts such as counters from growing it without end.
  if (checkedTexts_.size() > 4096) checkedTexts_.clear();
  checkedTexts_.insert(text);
  for (char32_t c : DecodeUtf8(text))
    if (c <= 0xFFFF && IsCjk(c) && !InLatinRanges(c) && !cjkGlyphs_.contains(c)) wantedGlyphs_.insert(c);
}

void OgreUiPainter::Paint(const UiFrame& frame, const Handle<Button>& pressed, const Handle<Button>& focused,
                          float dt) {
  ImGuiIO& io = ImGui::GetIO();
  // A frame OGRE did not draw (a minimised window) must still be closed before the next one.
  if (frameOpen_) ImGui::EndFrame();
  io.DisplaySize = ImVec2(static_cast<float>(frame.width), static_cast<float>(frame.height));
  io.DeltaTime = std::max(dt, 1e-4f);
  ImGui::NewFrame();
  frameOpen_ = true;

  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  for (const UiItem& item : frame.items) {
    const ScreenRect& r = item.rect;
    if (item.kind == UiItemKind::kText) {
      NoteGlyphs(item.text);
      DrawText(item);
      continue;
    }
    Color c = item.color;
    if (item.button && item.button == pressed) c = {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
    // Buttons without a picture take the button frame, large plain images the panel frame.
    std::string sprite = item.sprite;
    if (sprite.empty() && (item.kind == UiItemKind::kButton || (item.button && c.a >= 0.5f))) sprite = "ui/button";
    if (sprite.empty() && r.width >= 240 * frame.scale && r.height >= 160 * frame.scale && c.a < 0.999f)
      sprite = "ui/panel";
    // The keyboard's focus: a bright ring round the button, under whatever is drawn later.
    const bool focusRing = item.button && item.button == focused;
    auto ring = [&] {
      const float pad = 4 * frame.scale;
      draw->AddRect(ImVec2(r.x - pad, r.y - pad), ImVec2(r.x + r.width + pad, r.y + r.height + pad),
                    IM_COL32(255, 214, 64, 255), 10 * frame.scale, 0, std::max(2.0f, 4 * frame.scale));
    };
    if (!sprite.empty() && c.a > 0 && TextureFor(sprite)) {
      DrawPicture(item, sprite, c, frame.scale);
      if (focusRing) ring();
      continue;
    }
    if (item.rotation != 0 && c.a > 0) {
      // A turned plain image (a spinner without its picture): its corners turned about the centre.
      const auto q = Turned(r, item.rotation);
      draw->AddQuadFilled(q[0], q[1], q[2], q[3], ToImColor(c));
      continue;
    }
    float rounding = std::min(8.0f * frame.scale, r.height / 2);
    float filled = r.width * std::clamp(item.fillAmount, 0.0f, 1.0f);
    if (filled > 0 && c.a > 0)
      draw->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + filled, r.y + r.height), ToImColor(c), rounding);
    if (item.kind == UiItemKind::kButton)
      draw->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), IM_COL32(255, 255, 255, 150), rounding, 0,
                    std::max(1.0f, 2 * frame.scale));
    if (focusRing) ring();
  }
}

size_t OgreUiPainter::TextureFor(const std::string& sprite) {
  auto it = textures_.find(sprite);
  if (it != textures_.end()) return it->second;
  size_t handle = 0;
  if (art_) {
    RgbaImage image = art_->Sprite(sprite);
    if (!image.empty()) {
      try {
        Ogre::Image picture;
        picture.loadDynamicImage(image.pixels.data(), static_cast<uint32_t>(image.width),
                                 static_cast<uint32_t>(image.height), 1, Ogre::PF_BYTE_RGBA);
        Ogre::TexturePtr tex =
            Ogre::TextureManager::getSingleton().loadImage("ui/sprite/" + sprite, Ogre::RGN_DEFAULT, picture);
        handle = static_cast<size_t>(tex->getHandle());
      } catch (const std::exception& e) {
        LogError("Renderer: the picture '{}' cannot be made: {}", sprite, e.what());
      }
    }
  }
  // Failures are stored too, as 0, so a missing picture is neither looked up nor logged again on
  // every frame.
  textures_[sprite] = handle;
  return handle;
}

void OgreUiPainter::DrawPicture(const UiItem& item, const std::string& sprite, Color colour, float scale) {
  const ScreenRect& r = item.rect;
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  const ImTextureID tex = reinterpret_cast<ImTextureID>(TextureFor(sprite));
  const ImU32 tint = ToImColor(colour);
  const float fill = std::clamp(item.fillAmount, 0.0f, 1.0f);
  if (fill <= 0) return;
  const bool frame = sprite == "ui/button" || sprite == "ui/panel" || sprite == "ui/level";
  if (!frame) {
    // Icons keep their shape: fitted into the rectangle, centred; the fill cuts from the right.
    const float side = std::min(r.width, r.height);
    const float x = r.x + (r.width - side) / 2, y = r.y + (r.height - side) / 2;
    if (item.rotation != 0) {
      const auto q = Turned({x, y, side, side}, item.rotation);
      draw->AddImageQuad(tex, q[0], q[1], q[2], q[3], ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1), ImVec2(0, 1), tint);
      return;
    }
    draw->AddImage(tex, ImVec2(x, y), ImVec2(x + side * fill, y + side), ImVec2(0, 0), ImVec2(fill, 1), tint);
    return;
  }
  // Nine slices: the corners keep their size, the edges and middle stretch.
  const float corner = std::min({28.0f * scale, r.width / 2, r.height / 2});
  constexpr float kCornerUv = 28.0f / 128.0f;
  const float xs[4] = {r.x, r.x + corner, r.x + r.width - corner, r.x + r.width};
  const float ys[4] = {r.y, r.y + corner, r.y + r.height - corner, r.y + r.height};
  const float us[4] = {0, kCornerUv, 1 - kCornerUv, 1};
  const float right = r.x + r.width * fill;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i] >= right) continue;
      const float x1 = std::min(xs[i + 1], right);
      const float u1 = us[i] + (us[i + 1] - us[i]) * (x1 - xs[i]) / std::max(xs[i + 1] - xs[i], 1e-3f);
      draw->AddImage(tex, ImVec2(xs[i], ys[j]), ImVec2(x1, ys[j + 1]), ImVec2(us[i], us[j]), ImVec2(u1, us[j + 1]),
                     tint);
    }
}

void OgreUiPainter::DrawText(const UiItem& item) {
  if (item.text.empty() || item.fontPixels <= 0 || item.color.a <= 0) return;
  // The small font serves up to 33.8 pixels, the large one anything above.
  ImFont* font = item.fontPixels <= kSmallPixels * 1.3f ? small_ : large_;
  const float px = item.fontPixels;
  const float scale = px / font->FontSize;

  // Lines as given, with long left-to-right lines wrapped to the box.
  std::vector<std::string> lines;
  size_t start = 0;
  // The comparison includes the end, so a text ending in a newline gets a last empty line, which
  // counts in the vertical centring.
  while (start <= item.text.size()) {
    size_t end = item.text.find('\n', start);
    std::string line = item.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const bool wrap = item.rect.width > px && !IsRightToLeft(DecodeUtf8(line));
    while (wrap && font->CalcTextSizeA(px, FLT_MAX, 0, line.c_str()).x > item.rect.width) {
      const char* cut = font->CalcWordWrapPositionA(scale, line.c_str(), line.c_str() + line.size(), item.rect.width);
      size_t at = static_cast<size_t>(cut - line.c_str());
      // No usable cut: stop, or the loop would never end. The rest is drawn wider than the box.
      if (at == 0 || at >= line.size()) break;
      lines.push_back(line.substr(0, at));
      line = line.substr(line.find_first_not_of(' ', at) == std::string::npos ? line.size()
                                                                              : line.find_first_not_of(' ', at));
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }

  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  const float lineHeight = px * 1.2f;
  // Centres the block of lines: two lines at 20 pixels take 48, so in a box 100 high the first
  // starts at 26 + 2 = 28.
  float y = item.rect.y + (item.rect.height - lineHeight * static_cast<float>(lines.size())) / 2 + px * 0.1f;
  const float shadow = std::max(1.0f, px / 18);
  // The shadow's alpha follows the text's, so both fade together.
  const ImU32 shadowColor = IM_COL32(0, 0, 0, static_cast<int>(150 * std::clamp(item.color.a, 0.0f, 1.0f)));
  for (const std::string& line : lines) {
    float w = font->CalcTextSizeA(px, FLT_MAX, 0, line.c_str()).x;
    float x = item.rect.x;
    if (item.align == TextAlign::kCenter) x += (item.rect.width - w) / 2;
    if (item.align == TextAlign::kRight) x += item.rect.width - w;
    draw->AddText(font, px, ImVec2(x + shadow, y + shadow), shadowColor, line.c_str());
    draw->AddText(font, px, ImVec2(x, y), ToImColor(item.color), line.c_str());
    y += lineHeight;
  }
}

}  // namespace engine

#pragma once
// What the game looks like beyond coloured primitives: models, textures and
// pictures the game makes in code, chosen for what each object is. The window
// backend asks; the null backend never does.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fwd.h"
#include "engine/core/math.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/rgba_image.h"

namespace engine {

class MeshRenderer;

// One material's share of a model: its mesh, the surface texture it shows and a tint.
// A painted section takes the renderer's colour (the garage paint) in place of its tint.
struct ModelSection {
  std::string surface;  // a texture name from Art::Texture; empty: plain colour
  Color tint = Color::White();
  bool paint = false;
  bool unlit = false;
  MeshData mesh;
};

struct Model {
  std::vector<ModelSection> sections;
  bool castShadows = true;
};

// A model placed in the world for one frame (a posed rider's limb) or for the
// scene's life (scenery).
struct Placement {
  std::string model;
  Vec3 position;
  Quat rotation;
  Vec3 scale = Vec3::One();
  Color paint = Color::White();
};

struct Sky {
  Color zenith{0.20f, 0.42f, 0.82f, 1};
  Color horizon{0.72f, 0.83f, 0.95f, 1};
  Color ground{0.36f, 0.36f, 0.34f, 1};
  float clouds = 0.5f;                   // 0 clear to 1 overcast
  Vec3 sunDirection{0.4f, -0.7f, 0.5f};  // the way the light travels
  Color fog{0.72f, 0.83f, 0.95f, 1};
};

class Art {
 public:
  virtual ~Art() = default;

  struct Choice {
    std::string model;     // empty: the renderer's primitive shape
    bool changes = false;  // asked again every frame (a car's damage state)
    Vec3 offset;           // where the model's origin sits in the object's own space
  };
  // The model a renderer is drawn with, chosen by what its object is.
  virtual Choice ModelFor(const MeshRenderer& renderer) = 0;
  // The model of that name, or null when there is none; the art keeps it.
  virtual const Model* FindModel(std::string_view name) = 0;
  // A surface texture (repeating) or a UI picture (sprite id); empty when there is none.
  virtual RgbaImage Texture(std::string_view surface) = 0;
  virtual RgbaImage Sprite(std::string_view sprite) = 0;
  // Parts drawn this frame that no renderer stands for: riders posed by their rigs.
  virtual void Figures(const World& world, std::vector<Placement>& out) = 0;
  // The land around the scene's courses; asked once for each scene that is loaded.
  virtual std::vector<Placement> Scenery(const World& world) = 0;
  // The sky for a skybox material (its name and tint properties); null for the plain one.
  virtual Sky SkyFor(const class Material* skybox) = 0;
};

}  // namespace engine

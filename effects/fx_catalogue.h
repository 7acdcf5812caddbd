// The effect catalogue as data. Each effect is one TfxEffectDecl; the registry,
// the descriptors, the command line, the scene bindings and the viewer all read
// these declarations. Most effects run as a plain TfxEffectFilter; the few with
// rules of their own name a class of their own in Create.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shader/fx_shader.h"

// A constant a filter always binds after its values (slot, value in .x).
struct TfxFixedConstant {
  int Slot;
  float Value;
};

struct TfxEffectDecl {
  std::string Name{};       // registry name; "Tvx<Name>Effect" in the scene
  std::string ClassName{};  // the engine's class name
  std::string Category{};   // filled in by the category list
  std::string Desc{};
  // Value i binds to constant c[i] (floats in .x, points normalised in .xy,
  // colours as r, g, b, a); bitmaps bind no constant.
  TfxValueRecArray Values{};
  std::vector<TfxProgramCode> Passes{};  // pass 1 first
  bool AntiAlias = false;                // a transparent one-pixel frame round the input
  bool Noise = false;                    // the "clouds" noise picture on unit 2
  std::vector<TfxFixedConstant> Fixed{};
  // An own class for effects with rules of their own; nullptr runs TfxEffectFilter.
  std::unique_ptr<TfxFilter> (*Create)() = nullptr;
  // The own class binds the constants itself, so the values get no names there.
  bool OwnBinding = false;

  TfxFilterRec Attr() const { return MakeFilterRec(Name, Desc, Values); }
  bool HasTarget() const;  // a second picture, the value "Target"
};

using TfxEffectList = std::vector<TfxEffectDecl>;

// A category's declarations with their category name filled in.
TfxEffectList InCategory(const char* category, TfxEffectList effects);

// What every program of the effect begins with, generated from its
// declaration: the version, the inputs, the constants, the samplers it uses and
// a name for each value's constant ("Center" for c[0].xy). The catalogue's
// programs are this followed by the body in effects/glsl.
std::string GlslPreamble(const TfxEffectDecl& decl);

// Each category file lists its effects in registry order.
TfxEffectList BlurEffects();
TfxEffectList GeometryEffects();
TfxEffectList TransitionEffects();
TfxEffectList ColorEffects();
TfxEffectList ColorAdjustEffects();
TfxEffectList CompositeEffects();
TfxEffectList GeneratorEffects();
TfxEffectList StyleEffects();
TfxEffectList TilesEffects();
TfxEffectList DistortionEffects();

// Every effect in registry order: the categories Blur, Geometry, Transition,
// Color, Color Adjust, Composite, Generator, Style, Tiles, Distortion.
const TfxEffectList& Catalogue();
// The declaration of a registry name (ignoring case); nullptr when unknown.
const TfxEffectDecl* FindEffectDecl(const std::string& name);
// Registers every declared effect, in order.
void RegisterCatalogue();

// A filter that does what its declaration says.
class TfxEffectFilter : public TfxShaderFilter {
 public:
  explicit TfxEffectFilter(const TfxEffectDecl& decl);
  // The declaration of that registry name, which must exist.
  explicit TfxEffectFilter(const std::string& name);
  void PreparePass() override;
  const TfxEffectDecl& Decl() const { return FDecl; }

 private:
  const TfxEffectDecl& FDecl;
};

// Create for an own class that is default-constructible.
template <class F>
std::unique_ptr<TfxFilter> MakeFilter() {
  return std::make_unique<F>();
}

/*
 * Builds the effect catalogue once from the category lists, gives each GLSL pass its generated
 * preamble, and turns every declaration into a registry class and, when created, a filter.
 * Catalogue entries and Classes() entries share one order, so RegisterCatalogue pairs entry i with
 * class i. Registry lambdas, TfxEffectFilter's FDecl and each pass's Glsl pointer all refer into
 * static storage that is never changed after it is built.
 */
#include "effects/fx_catalogue.h"

#include <deque>
#include <stdexcept>

namespace {
// One registry class per declaration, at a fixed address for the registry.
const std::vector<TfxFilterClass>& Classes() {
  static const std::vector<TfxFilterClass> classes = [] {
    std::vector<TfxFilterClass> all;
    for (const TfxEffectDecl& d : Catalogue()) {
      const TfxEffectDecl* decl = &d;
      // decl points into the static catalogue vector, which is never resized, so the captured
      // pointer stays valid.
      all.push_back({decl->ClassName.c_str(), [decl] { return decl->Attr(); },
                     [decl]() -> std::unique_ptr<TfxFilter> {
                       if (decl->Create) return decl->Create();
                       return std::make_unique<TfxEffectFilter>(*decl);
                     }});
    }
    return all;
  }();
  return classes;
}
}  // namespace

bool TfxEffectDecl::HasTarget() const {
  for (const TfxValueRec& v : Values)
    if (v.ValueType == feValueBitmap) return true;
  return false;
}

TfxEffectList InCategory(const char* category, TfxEffectList effects) {
  for (TfxEffectDecl& d : effects) d.Category = category;
  return effects;
}

std::string GlslPreamble(const TfxEffectDecl& decl) {
  std::string s =
      "#version 330 core\nin vec2 uv;\nuniform vec4 c[16];\nuniform sampler2D Texture0;\n";
  if (decl.HasTarget()) s += "uniform sampler2D Texture1;\n";
  if (decl.Noise) s += "uniform sampler2D Texture2;\n";
  s += "out vec4 fragColor;\n";
  // With OwnBinding no names are emitted. Example: values Center (point) and Amount (float) give
  // "#define Center c[0].xy" and "#define Amount c[1].x". A colour names the whole vec4. A bitmap
  // is skipped, but the index still advances, so each later value keeps slot i.
  for (size_t i = 0; i < decl.Values.size() && !decl.OwnBinding; ++i) {
    const char* part = "";
    switch (decl.Values[i].ValueType) {
      case feValueFloat:
        part = ".x";
        break;
      case feValuePoint:
        part = ".xy";
        break;
      case feValueColor:
        break;
      case feValueBitmap:
        continue;
    }
    s += "#define " + decl.Values[i].Name + " c[" + std::to_string(i) + "]" + part + "\n";
  }
  return s + "#line 1\n";  // compile errors count the body's lines
}

namespace {
// Each pass's program text: the preamble, then the body. The texts stay put for
// the life of the process, as TfxProgramCode only points at them.
void ComposePrograms(TfxEffectDecl& decl) {
  // A deque keeps existing strings in place on push_back, so earlier c_str() pointers stay valid.
  static std::deque<std::string> texts;
  for (TfxProgramCode& p : decl.Passes) {
    if (!p.Glsl) continue;
    // Glsl still holds the bare body here. Catalogue's one-time initialisation keeps the preamble
    // from being added twice.
    texts.push_back(GlslPreamble(decl) + p.Glsl);
    p.Glsl = texts.back().c_str();
  }
}
}  // namespace

const TfxEffectList& Catalogue() {
  static const TfxEffectList all = [] {
    TfxEffectList list;
    for (auto category :
         {&BlurEffects, &GeometryEffects, &TransitionEffects, &ColorEffects, &ColorAdjustEffects,
          &CompositeEffects, &GeneratorEffects, &StyleEffects, &TilesEffects, &DistortionEffects})
      for (TfxEffectDecl& d : category()) {
        ComposePrograms(d);
        // category() returns a fresh list, so moving out of it is harmless.
        list.push_back(std::move(d));
      }
    return list;
  }();
  return all;
}

const TfxEffectDecl* FindEffectDecl(const std::string& name) {
  for (const TfxEffectDecl& d : Catalogue())
    if (SameText(d.Name, name)) return &d;
  return nullptr;
}

void RegisterCatalogue() {
  const TfxEffectList& all = Catalogue();
  for (size_t i = 0; i < all.size(); ++i) RegisterFilter(all[i].Category, &Classes()[i]);
}

// ---------------------------------------------------------------------------

namespace {
const TfxEffectDecl& DeclOf(const std::string& name) {
  const TfxEffectDecl* d = FindEffectDecl(name);
  if (!d) throw std::logic_error("no effect declared as " + name);
  return *d;
}
}  // namespace

TfxEffectFilter::TfxEffectFilter(const std::string& name) : TfxEffectFilter(DeclOf(name)) {}

TfxEffectFilter::TfxEffectFilter(const TfxEffectDecl& decl)
    : TfxShaderFilter(decl.Attr()), FDecl(decl) {
  FAntiAlise = decl.AntiAlias;
  if (decl.Noise) FNeedInternalSecondTex = "clouds";
  FPassCount = int(decl.Passes.size());
  // Pass numbers start at 1, so Passes[p - 1] is pass p.
  for (int p = 1; p <= FPassCount; ++p) CreatePass(p, decl.Passes[size_t(p - 1)]);
}

void TfxEffectFilter::PreparePass() {
  TfxShaderFilter::PreparePass();
  // Runs after the base binding, so a fixed slot ends as (Value, 0, 0, 0) whatever was bound there
  // before.
  for (const TfxFixedConstant& k : FDecl.Fixed)
    ShaderDevice->SetShaderParamF(k.Slot, k.Value, 0, 0, 0);
}

#include "effects/fx_catalogue.h"

#include <stdexcept>

namespace {
// One registry class per declaration, at a fixed address for the registry.
const std::vector<TfxFilterClass>& Classes() {
  static const std::vector<TfxFilterClass> classes = [] {
    std::vector<TfxFilterClass> all;
    for (const TfxEffectDecl& d : Catalogue()) {
      const TfxEffectDecl* decl = &d;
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

const TfxEffectList& Catalogue() {
  static const TfxEffectList all = [] {
    TfxEffectList list;
    for (auto category :
         {&BlurEffects, &GeometryEffects, &TransitionEffects, &ColorEffects, &ColorAdjustEffects,
          &CompositeEffects, &GeneratorEffects, &StyleEffects, &TilesEffects, &DistortionEffects})
      for (TfxEffectDecl& d : category()) list.push_back(std::move(d));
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
  for (int p = 1; p <= FPassCount; ++p) CreatePass(p, decl.Passes[size_t(p - 1)]);
}

void TfxEffectFilter::PreparePass() {
  TfxShaderFilter::PreparePass();
  for (const TfxFixedConstant& k : FDecl.Fixed)
    ShaderDevice->SetShaderParamF(k.Slot, k.Value, 0, 0, 0);
}

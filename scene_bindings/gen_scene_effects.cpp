// Writes the scene's effect classes from the effect declarations: a header of
// class text (for moc) and a source with their constructors and registration
// table. Usage: gen_scene_effects HEADER SOURCE
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "effects/fx_catalogue.h"

namespace {
std::string ClassOf(const TfxEffectDecl& d) { return "Tvx" + d.Name + "Effect"; }

// The scene lists the categories in the opposite order to the engine's
// registry, each with its effects in registry order.
std::vector<const TfxEffectDecl*> SceneOrder() {
  std::vector<std::string> categories;
  for (const TfxEffectDecl& d : Catalogue())
    if (std::find(categories.begin(), categories.end(), d.Category) == categories.end())
      categories.push_back(d.Category);
  std::vector<const TfxEffectDecl*> order;
  for (auto c = categories.rbegin(); c != categories.rend(); ++c)
    for (const TfxEffectDecl& d : Catalogue())
      if (d.Category == *c) order.push_back(&d);
  return order;
}

// Floats and colours are published properties; points and bitmaps are plain accessors.
const char* PropertyType(TfxValueType t) {
  return t == feValueFloat ? "float" : t == feValueColor ? "uint" : nullptr;
}

const char* AccessorMacro(TfxValueType t) {
  switch (t) {
    case feValueFloat: return "VX_FX_FLOAT";
    case feValueColor: return "VX_FX_COLOR";
    case feValuePoint: return "VX_FX_POINT";
    case feValueBitmap: return "VX_FX_BITMAP";
  }
  return "";
}

void WriteClass(std::ostream& h, const TfxEffectDecl& d) {
  const std::string cls = ClassOf(d);
  h << "class " << cls << " : public TvxImageFXEffect {\n  Q_OBJECT\n";
  for (const TfxValueRec& v : d.Values)
    if (const char* type = PropertyType(v.ValueType))
      h << "  Q_PROPERTY(" << type << ' ' << v.Name << " READ " << v.Name << " WRITE Set" << v.Name
        << ")\n";
  h << "\n public:\n  Q_INVOKABLE explicit " << cls << "(QObject* owner = nullptr);\n";
  for (const TfxValueRec& v : d.Values) h << "  " << AccessorMacro(v.ValueType) << '(' << v.Name << ")\n";
  h << "};\n\n";
}

void WriteHeader(std::ostream& h, const std::vector<const TfxEffectDecl*>& order) {
  h << "// Generated from the effect declarations at build time; do not edit.\n"
       "#pragma once\n\n#include \"scene_bindings/dx_vgimagefx.h\"\n\n";
  for (const TfxEffectDecl* d : order) WriteClass(h, *d);
}

void WriteSource(std::ostream& s, const std::vector<const TfxEffectDecl*>& order) {
  s << "// Generated from the effect declarations at build time; do not edit.\n"
       "#include \"scene_bindings/dx_vgimagefx.h\"\n\n";
  for (const TfxEffectDecl* d : order)
    s << ClassOf(*d) << "::" << ClassOf(*d) << "(QObject* owner)\n    : TvxImageFXEffect(owner, \""
      << ClassOf(*d) << "\") {}\n";
  s << "\nconst std::vector<TvxImageFXClass>& ImageFXEffectClasses() {\n"
       "  static const std::vector<TvxImageFXClass> classes = {\n";
  for (const TfxEffectDecl* d : order)
    s << "      {\"FX " << d->Category << "\", &" << ClassOf(*d) << "::staticMetaObject},\n";
  s << "  };\n  return classes;\n}\n";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gen_scene_effects HEADER SOURCE\n";
    return 2;
  }
  const std::vector<const TfxEffectDecl*> order = SceneOrder();
  std::ofstream header(argv[1]), source(argv[2]);
  WriteHeader(header, order);
  WriteSource(source, order);
  return header && source ? 0 : 1;
}

// libFuzzer target for the value parsers: point and object strings, number
// text, and SetValue on every kind. Only EfxConvertError may come out.
// Built and run by scripts/fuzz (clang, -DPIXOMIR_FUZZ=ON).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/fx_core.h"
#include "shader/fx_shader.h"

namespace {
class TAllKinds : public TfxShaderFilter {
 public:
  TAllKinds()
      : TfxShaderFilter(MakeFilterRec("AllKinds", "",
                                      {PointValue("P", "", 1, 1), FloatValue("F", "", 0, -1, 1),
                                       ColorValue("C", "", 0), TargetValue()})) {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  double d = 0;
  TextToFloat(text, d);
  for (const std::string& s : {text, "fxpoint" + text, "fxobject" + text}) {
    try {
      DecodePoint(TfxVariant(s));
    } catch (const EfxConvertError&) {
    }
    try {
      DecodeObject(TfxVariant(s));
    } catch (const EfxConvertError&) {
    }
    TAllKinds f;
    for (const char* name : {"P", "F", "C", "Target", "Input", "Output", "nothing"}) {
      try {
        f.SetValue(name, TfxVariant(s));
        f.GetPointValue("P");
        f.GetValue("Output");
      } catch (const EfxConvertError&) {
      }
    }
  }
  return 0;
}

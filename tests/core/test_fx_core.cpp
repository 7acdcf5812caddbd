// Values, encodings, registries and the filter base: lazy processing and chaining.
#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "core/fx_core.h"
#include "shader/fx_shader.h"
#include "support/fx_test_support.h"

namespace {

// A filter with one value of every kind and no programs; counts its runs.
class TCountingFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TCountingFilter";
  // Four values are declared: a point, a float with default 10 in the range 0..100, a colour and a
  // target. The filter base appends Input and Output after them.
  static TfxFilterRec FilterAttr() {
    return MakeFilterRec("Counting", "A filter for tests.",
                         {PointValue("Center", "A point.", 150, 150),
                          FloatValue("Amount", "A number.", 10, 0, 100),
                          ColorValue("Color", "A colour.", 0xFF203040u), TargetValue()});
  }
  TCountingFilter() : TfxShaderFilter(FilterAttr()) {}
  // Runs increases only when FModified is set, so it counts real processing passes rather than
  // calls to Apply.
  void Apply() override {
    if (FModified) ++Runs;
    TfxShaderFilter::Apply();
  }
  int Runs = 0;
  // These accessors expose the base's decoded input and target objects so tests can compare them
  // directly.
  TfxObject Input() const { return FInput; }
  TfxObject Target() const { return FTarget; }
};

TfxObject Obj(TfxTestBitmap& b) { return fxObject(&b); }

// --- Encodings ----------------------------------------------------------------

TEST(Encodings, PointRoundTripsAndKeepsItsText) {
  // A point is encoded as the text "fxpoint" followed by X, a colon and Y. -2.5 shows that
  // fractions are written without padding.
  EXPECT_EQ(EncodePoint({150, 150}).AsString(), "fxpoint150:150");
  EXPECT_EQ(EncodePoint({-2.5f, 0}).AsString(), "fxpoint-2.5:0");
  const TfxPoint p = DecodePoint(EncodePoint({0.1f, 1e20f}));
  EXPECT_FLOAT_EQ(p.X, 0.1f);
  EXPECT_FLOAT_EQ(p.Y, 1e20f);
}

TEST(Encodings, NonPointsDecodeToOrigin) {
  // Anything without the exact prefix, including non-strings and null, decodes to the origin
  // rather than throwing.
  for (const TfxVariant& v : {TfxVariant("point1:2"), TfxVariant(5), TfxVariant()}) {
    const TfxPoint p = DecodePoint(v);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 0);
  }
}

TEST(Encodings, MalformedPointsRaiseConversionErrors) {
  // Once the prefix is present, the rest must be exactly two finite decimal numbers separated by
  // one colon. Anything else throws EfxConvertError.
  for (const char* s : {"fxpoint12", "fxpoint1:2:3", "fxpointabc:1", "fxpoint:", "fxpoint1:",
                        "fxpoint 1:2", "fxpointinf:1", "fxpointnan:1", "fxpoint0x10:1"})
    EXPECT_THROW(DecodePoint(TfxVariant(s)), EfxConvertError) << s;
}

TEST(Encodings, PrefixTestsAreCaseSensitive) {
  EXPECT_FALSE(IsObjectValue(TfxVariant("FXOBJECT12")));
  EXPECT_TRUE(IsObjectValue(TfxVariant("fxobject12")));
  EXPECT_FALSE(IsPointValue(TfxVariant("FxPoint1:2")));
  EXPECT_FALSE(IsPointValue(TfxVariant(7)));
}

TEST(Encodings, PointTextFollowsTheProcessDecimalSeparator) {
  // setlocale is process-wide, so the old setting is saved here. It is restored below before any
  // expectation runs, so a failure cannot leave pt_BR active for later tests.
  const std::string old = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8")) GTEST_SKIP() << "no pt_BR locale here";
  const std::string text = EncodePoint({0.5f, 12.25f}).AsString();
  const TfxPoint p = DecodePoint(TfxVariant(text));
  // Under a comma-decimal locale, dot-form text no longer parses and throws.
  const bool dotRejected = [] {
    try {
      DecodePoint(TfxVariant("fxpoint0.5:1"));
      return false;
    } catch (const EfxConvertError&) {
      return true;
    }
  }();
  std::setlocale(LC_NUMERIC, old.c_str());
  EXPECT_EQ(text, "fxpoint0,5:12,25");
  EXPECT_FLOAT_EQ(p.X, 0.5f);
  EXPECT_FLOAT_EQ(p.Y, 12.25f);
  EXPECT_TRUE(dotRejected);
}

// The same object always encodes to the same string, and a null object encodes as "fxobject0".
// Well-formed numbers that were never issued, or are negative, decode to nothing. Malformed or
// overflowing number text throws instead.
TEST(Encodings, ObjectsResolveThroughHandlesAndForgedOnesToNothing) {
  TfxTestBitmap a(2, 2), b(2, 2);
  const TfxVariant ea = EncodeObject(Obj(a));
  EXPECT_EQ(EncodeObject(Obj(a)), ea) << "one object, one identity";
  EXPECT_NE(EncodeObject(Obj(b)), ea);
  EXPECT_EQ(DecodeObject(ea), Obj(a));
  EXPECT_EQ(EncodeObject(TfxObject{}).AsString(), "fxobject0");
  EXPECT_FALSE(DecodeObject(TfxVariant("fxobject0")));
  EXPECT_FALSE(DecodeObject(TfxVariant("fxobject2147483647"))) << "never issued";
  EXPECT_FALSE(DecodeObject(TfxVariant("fxobject-5")));
  for (const char* s : {"fxobject", "fxobject12x", "fxobject 1", "fxobject99999999999", "fxobject-"})
    EXPECT_THROW(DecodeObject(TfxVariant(s)), EfxConvertError) << s;
}

TEST(Encodings, ForgottenObjectsNoLongerResolve) {
  // Deleting the bitmap removes its handle, so the string encoded earlier decodes to an empty
  // object.
  auto* a = new TfxTestBitmap(1, 1);
  const TfxVariant e = EncodeObject(Obj(*a));
  delete a;  // forgets itself
  EXPECT_FALSE(DecodeObject(e));
}

// --- Registries ---------------------------------------------------------------

TEST(Registry, CreatesByNameIgnoringCaseOnly) {
  // Names match ignoring case only. A trailing space or an empty name finds nothing, and
  // FillOpaque fails because that filter is registered as FillRGB.
  EnsureCatalogue();
  for (const char* name : {"invert", "INVERT", "Invert"}) {
    auto f = CreateFilterByName(name);
    ASSERT_TRUE(f) << name;
    EXPECT_EQ(f->Name(), "Invert");
  }
  EXPECT_FALSE(CreateFilterByName("Invert "));
  EXPECT_FALSE(CreateFilterByName(""));
  EXPECT_FALSE(CreateFilterByName("FillOpaque")) << "registered as FillRGB";
  ASSERT_TRUE(CreateFilterByName("fillrgb"));
}

TEST(Registry, KeepsRegistrationOrderAndCategories) {
  EnsureCatalogue();
  std::vector<std::string> colour;
  // Only these four categories are collected, in registry order, to check both the order and the
  // category of each entry.
  for (const TfxFilterEntry& e : FilterRegistry())
    if (e.Category == "Color" || e.Category == "Color Adjust" || e.Category == "Composite" ||
        e.Category == "Generator")
      colour.push_back(e.Category + "/" + e.Class->FilterAttr().Name);
  const std::vector<std::string> expected = {
      "Color/Invert",           "Color/Monochrome",   "Color/ColorKeyAlpha",
      "Color/MaskToAlpha",      "Color Adjust/HueAdjust", "Color Adjust/Contrast",
      "Color Adjust/Bloom",     "Color Adjust/Gloom", "Composite/NormalBlend",
      "Generator/Fill",         "Generator/FillRGB"};
  EXPECT_EQ(colour, expected);
}

TEST(Registry, AdaptersAreAskedInOrderAndCanBeRemoved) {
  // TClaimAll accepts every object and reports width 77. Because the test adapter was registered
  // earlier and is asked first, greedy is never reached for a test bitmap.
  struct TClaimAll : TfxTestBitmapAdapter {
    bool Support(TfxObject) const override { return true; }
    int GetWidth(TfxObject) const override { return 77; }
  } greedy;
  EnsureCatalogue();
  TfxTestBitmap b(5, 3);
  RegisterAdapter(&greedy);  // after the test adapter: never reached for a test bitmap
  EXPECT_EQ(GetObjectWidth(Obj(b)), 5);
  EXPECT_EQ(GetObjectHeight(Obj(b)), 3);
  // With the test adapter removed, greedy answers. With no adapter left, the width is 0. The test
  // adapter is re-registered afterwards for later tests.
  UnregisterAdapter(&TestBitmapAdapter);
  EXPECT_EQ(GetObjectWidth(Obj(b)), 77);
  UnregisterAdapter(&greedy);
  EXPECT_EQ(GetObjectWidth(Obj(b)), 0) << "no adapter left";
  RegisterAdapter(&TestBitmapAdapter);
  int x = 0;
  EXPECT_EQ(GetObjectWidth(fxObject(&x)), 0);
}

// --- Values -------------------------------------------------------------------

TEST(Values, ListHoldsDescriptorThenInputAndOutput) {
  // The list holds six entries: the four descriptor values, then Input and Output. Both of those
  // are bitmap-kind with an empty string as value and default.
  TCountingFilter f;
  const auto& v = f.Values();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[4].Name, "Input");
  EXPECT_EQ(v[5].Name, "Output");
  for (int i : {4, 5}) {
    EXPECT_EQ(v[i].ValueType, feValueBitmap);
    EXPECT_EQ(v[i].Value, TfxVariant(""));
    EXPECT_EQ(v[i].Default, TfxVariant(""));
  }
  EXPECT_TRUE(v[3].Default.IsNull()) << "Target has no default";
  EXPECT_EQ(f.GetValue("Amount"), TfxVariant(10));
  EXPECT_TRUE(f.GetValue("Nothing").IsNull());
}

struct TSetCase {
  const char* Name;
  TfxVariant Value;
  TfxVariant Expected;  // what GetValue answers afterwards
};

TEST(Values, SetValueClampsChecksKindsAndAlwaysMarksModified) {
  // Each case runs on a fresh filter. Amount clamps to 0..100 and the name is matched without
  // case. Strings, null and NaN are not stored as numbers, and a point only needs the prefix. An
  // int is not a point, so Center keeps its default. A non-object string for Target stores null.
  const TSetCase cases[] = {
      {"Amount", 150, 100},
      {"Amount", -3, 0},
      {"amount", 42.5, 42.5},
      {"Amount", "50", 10},  // a string is not a number: not stored
      {"Amount", TfxVariant(), 10},
      {"Center", "fxpointabc", "fxpointabc"},  // only the prefix is checked
      {"Center", 12, "fxpoint150:150"},
      {"Color", "any text", "any text"},  // colours are stored unchecked
      {"Target", "not an object", TfxVariant()},
  };
  for (const TSetCase& c : cases) {
    TCountingFilter f;
    // Reading Output with no input yields null but still clears the modified flag, which gives
    // each case a clean start.
    f.GetValue("Output");  // clears the modified flag
    ASSERT_FALSE(f.Modified());
    f.SetValue(c.Name, c.Value);
    EXPECT_EQ(f.GetValue(c.Name), c.Expected) << c.Name;
    EXPECT_TRUE(f.Modified()) << c.Name;
  }
}

TEST(Values, NaNIsNotStored) {
  TCountingFilter f;
  f.SetValue("Amount", std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(f.GetValue("Amount"), TfxVariant(10));
}

// Min is 10 and max is 5, so every write, whether below, between or above, ends at 5.
struct TOddRangeFilter : TfxShaderFilter {
  TOddRangeFilter()
      : TfxShaderFilter(MakeFilterRec("Odd", "", {FloatValue("V", "", 0, 10, 5)})) {}
};

TEST(Values, MinAboveMaxYieldsMax) {
  TOddRangeFilter f;
  for (double v : {-100.0, 7.0, 100.0}) {
    f.SetValue("V", v);
    EXPECT_EQ(f.GetValue("V"), TfxVariant(5)) << v;
  }
}

TEST(Values, UnknownNamesAndOutputWritesChangeNothing) {
  TCountingFilter f;
  f.GetValue("Output");
  TfxTestBitmap b(1, 1);
  f.SetValue("Nothing", 1);
  // Writes to Output, in any case, and to unknown names are ignored entirely and leave the
  // modified flag clear.
  f.SetValue("OUTPUT", EncodeObject(Obj(b)));
  EXPECT_FALSE(f.Modified());
  EXPECT_FALSE(f.Output());
}

TEST(Values, InputAndTargetFollowTheirObjectStrings) {
  TCountingFilter f;
  TfxTestBitmap a(2, 2), t(3, 3);
  f.SetValue("input", EncodeObject(Obj(a)));
  EXPECT_EQ(f.Input(), Obj(a));
  // An empty string is not an object string, so the current input stays. "fxobject0" clears the
  // input, and junk after the prefix throws.
  f.SetValue("Input", "");
  EXPECT_EQ(f.Input(), Obj(a)) << "an empty string is not an object string";
  f.SetValue("Target", EncodeObject(Obj(t)));
  EXPECT_EQ(f.Target(), Obj(t));
  f.SetValue("Input", "fxobject0");
  EXPECT_FALSE(f.Input());
  EXPECT_THROW(f.SetValue("Input", "fxobjectjunk"), EfxConvertError);
}

// --- Lazy processing and chaining (no device: sizes only) ------------------------

class NoDevice : public ::testing::Test {
 protected:
  // Without a shader device, processing only sizes the output, so output pixels stay zero.
  void SetUp() override {
    EnsureCatalogue();
    ShaderDevice.reset();
  }
};

TEST_F(NoDevice, OutputWithoutInputIsNullAndClearsModified) {
  TCountingFilter f;
  EXPECT_TRUE(f.GetValue("Output").IsNull());
  EXPECT_FALSE(f.Modified());
}

TEST_F(NoDevice, OutputIsLazyAndMadeOnceThenResized) {
  TCountingFilter f;
  TfxTestBitmap in(4, 3, 0xFF112233u);
  f.SetValue("Input", EncodeObject(Obj(in)));
  // The first read processes the input. The second read finds nothing modified and returns the
  // same encoded output without running again.
  const TfxVariant first = f.GetValue("Output");
  const TfxVariant again = f.GetValue("Output");
  EXPECT_EQ(f.Runs, 1) << "reading twice processes once";
  EXPECT_EQ(first, again);
  auto* out = DecodeObject(first).As<TfxTestBitmap>();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->W, 4);
  EXPECT_EQ(out->Px[0], 0u) << "no device: no pixels";
  TfxTestBitmap bigger(6, 5);
  // A 6 x 5 input resizes the existing output in place rather than replacing it.
  f.SetValue("Input", EncodeObject(Obj(bigger)));
  EXPECT_EQ(f.GetValue("Output"), first) << "resized, not replaced";
  EXPECT_EQ(out->W, 6);
  EXPECT_EQ(out->H, 5);
}

TEST_F(NoDevice, ChainAppliesThePredecessorFirst) {
  TCountingFilter first, second;
  TfxTestBitmap in(8, 2);
  first.SetValue("Input", EncodeObject(Obj(in)));
  // Reading second's output applies first before second. Second uses first's output as its input
  // only for that run: the no-copy flag and the borrowed input are both cleared afterwards.
  second.SetInputFilter(&first);
  second.GetValue("Output");
  EXPECT_EQ(first.Runs, 1);
  EXPECT_EQ(second.Runs, 1);
  ASSERT_TRUE(first.Output());
  EXPECT_EQ(GetObjectWidth(second.Output()), 8);
  EXPECT_FALSE(first.NoCopyForOutput()) << "cleared after the chain ran";
  EXPECT_FALSE(second.Input()) << "the borrowed input is dropped again";
}

}  // namespace

// One body of tests run against every device: pixel geometry, passes, texture
// units, resources and failures must be the same on OpenGL and on the CPU.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects/fx_catalogue.h"
#include "shader/fx_devices.h"
#include "shader/fx_shader_cpu.h"
#include "shader/fx_shader_gl.h"
#include "support/fx_test_support.h"

namespace {
using namespace glsl;

// Wraps one statement into a complete GLSL 3.30 fragment shader: a uv input, 16 vec4 uniforms `c`,
// three samplers and `fragColor`. Each program below pairs this source with a CPU kernel of the
// same logic.
#define FX_TEST_GLSL(body)                                                                  \
  "#version 330 core\nin vec2 uv;\nuniform vec4 c[16];\nuniform sampler2D Texture0;\n"     \
  "uniform sampler2D Texture1;\nuniform sampler2D Texture2;\nout vec4 fragColor;\n"         \
  "void main() { " body " }\n"

vec4f CopyKernel(const TfxFrag<float>& f) { return f.Texture0(f.uv); }
vec4f InvertKernel(const TfxFrag<float>& f) {
  const vec4f s = f.Texture0(f.uv);
  // Premultiplied inversion: subtracting rgb from alpha keeps colour within alpha, and applying it
  // twice returns the input exactly.
  return {s.w - s.x, s.w - s.y, s.w - s.z, s.w};
}
vec4f TargetKernel(const TfxFrag<float>& f) { return f.Texture1(f.uv); }
vec4f NoiseKernel(const TfxFrag<float>& f) { return f.Texture2(f.uv); }
// Reads c[0].x texels to the left. The filter's Shift value arrives there, so a Shift of 1/width
// is one texel.
vec4f LeftNeighbourKernel(const TfxFrag<float>& f) { return f.Texture0(f.uv - vec2f(f.c(0).x, 0)); }

const TfxProgramCode kCopy{"copy", FX_TEST_GLSL("fragColor = texture(Texture0, uv);"),
                           &CpuRow<&CopyKernel>};
const TfxProgramCode kInvert{
    "invert", FX_TEST_GLSL("vec4 s = texture(Texture0, uv); fragColor = vec4(s.a - s.rgb, s.a);"),
    &CpuRow<&InvertKernel>};
const TfxProgramCode kTarget{"target", FX_TEST_GLSL("fragColor = texture(Texture1, uv);"),
                             &CpuRow<&TargetKernel>};
const TfxProgramCode kNoise{"noise", FX_TEST_GLSL("fragColor = texture(Texture2, uv);"),
                            &CpuRow<&NoiseKernel>};
const TfxProgramCode kLeft{"left",
                           FX_TEST_GLSL("fragColor = texture(Texture0, uv - vec2(c[0].x, 0.0));"),
                           &CpuRow<&LeftNeighbourKernel>};
// No CPU row and GLSL that will not compile: the program is missing on both devices.
const TfxProgramCode kBroken{"broken", FX_TEST_GLSL("fragColor = undefined_thing;"), nullptr};

// A filter running the given programs as its passes; c[0].x = "Shift".
class TProgramFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TProgramFilter";
  static TfxFilterRec FilterAttr() {
    return MakeFilterRec("Programs", "", {FloatValue("Shift", "", 0, -1, 1), TargetValue()});
  }
  TProgramFilter(std::initializer_list<const TfxProgramCode*> passes, bool antiAlias = false,
                 const std::string& internal = "")
      : TfxShaderFilter(FilterAttr()) {
    int p = 0;
    // Passes are numbered from 1 in list order.
    for (const TfxProgramCode* code : passes) CreatePass(++p, *code);
    FPassCount = p;
    // True asks for the framed input checked in FramedInputKeepsPixelsAndFadesBeyondTheEdge.
    FAntiAlise = antiAlias;
    FNeedInternalSecondTex = internal;
  }
};

TfxTestBitmap RunOn(TfxFilter& f, TfxTestBitmap& in, TfxTestBitmap* target = nullptr) {
  // Reading Output is what runs the filter. A result that is not a TfxTestBitmap comes back as an
  // empty bitmap.
  f.SetValue("Input", EncodeObject(fxObject(&in)));
  if (target) f.SetValue("Target", EncodeObject(fxObject(target)));
  auto* out = DecodeObject(f.GetValue("Output")).As<TfxTestBitmap>();
  return out ? *out : TfxTestBitmap();
}

void ExpectSame(const TfxTestBitmap& a, const TfxTestBitmap& b, int tolerance = 0) {
  const TfxDiff d = ComparePictures(a, b, tolerance);
  // ShareOver must be 0, meaning no pixel differs by more than the tolerance. The message reports
  // the worst difference found.
  EXPECT_EQ(d.ShareOver, 0.0) << "largest difference " << d.MaxChannel << " " << d.Worst;
}

class DeviceContract : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { FX_USE_DEVICE_OR_SKIP(GetParam()); }
  int InternalLoads() const {
    // Reads the internal-resource load count from whichever of the two device types is current.
    if (auto* gl = dynamic_cast<TfxShaderDeviceGL*>(ShaderDevice.get())) return gl->InternalLoads();
    return dynamic_cast<TfxShaderDeviceCPU*>(ShaderDevice.get())->InternalLoads();
  }
};

TEST_P(DeviceContract, CopiesEveryTexelExactlyAtAnySize) {
  TProgramFilter f({&kCopy});
  // Covers a single texel, odd sizes and a width just past 512. The device is expected to resize
  // to each input.
  for (auto [w, h] : {std::pair{1, 1}, {97, 31}, {640, 480}, {513, 2}}) {
    TfxTestBitmap in = StructuredPicture(w, h);
    ExpectSame(RunOn(f, in), in);
    EXPECT_EQ(ShaderDevice->Width(), w);
    EXPECT_EQ(ShaderDevice->Height(), h);
  }
}

// A picture whose rows lie apart (padding after each), as some toolkits keep
// them: a device must not take it for one block of rows.
struct TPaddedPicture {
  int W = 0, H = 0, Stride = 0;
  std::vector<uint32_t> Mem;
  TPaddedPicture(const TfxTestBitmap& pic, int pad)
      : W(pic.W), H(pic.H), Stride(pic.W + pad), Mem(size_t(Stride) * size_t(pic.H), 0xFF00FF00u) {
    for (int y = 0; y < H; ++y)
      std::copy_n(&pic.Px[size_t(y) * size_t(W)], W, &Mem[size_t(y) * size_t(Stride)]);
  }
  ~TPaddedPicture() { ForgetObject(this); }
};

class TPaddedAdapter : public TfxAdapter {
 public:
  const char* ClassName() const override { return "TPaddedAdapter"; }
  bool Support(TfxObject obj) const override { return obj.Is<TPaddedPicture>(); }
  TfxObject Create(int, int) const override { return {}; }
  void Destroy(TfxObject) const override {}
  // Create, Destroy and SetSize do nothing, so every padded output is built at its final 37 x 23
  // size beforehand.
  int GetWidth(TfxObject obj) const override { return obj.As<TPaddedPicture>()->W; }
  int GetHeight(TfxObject obj) const override { return obj.As<TPaddedPicture>()->H; }
  uint32_t* GetScanline(TfxObject obj, int y) const override {
    auto* p = obj.As<TPaddedPicture>();
    // Rows start Stride apart; out-of-range rows give null.
    return (y < 0 || y >= p->H) ? nullptr : &p->Mem[size_t(y) * size_t(p->Stride)];
  }
  void SetSize(TfxObject, int, int) const override {}
};

TEST_P(DeviceContract, PaddedRowsReadAsTheSamePicture) {
  // Static, so the address handed to RegisterAdapter stays valid after the test returns.
  static const TPaddedAdapter adapter;
  RegisterAdapter(&adapter);
  TfxTestBitmap plain = StructuredPicture(37, 23), target = OtherStructuredPicture(37, 23);
  TPaddedPicture padded(plain, 5), paddedTarget(target, 3);
  TfxTestBitmap expected(37, 23);
  for (const TfxProgramCode* code : {&kCopy, &kLeft, &kTarget}) {
    TProgramFilter f({code});
    // 3/37 shifts kLeft three texels; the other two programs ignore Shift.
    f.SetValue("Shift", 3.0 / 37.0);
    // The reference comes from plain bitmaps. The same filter then runs on the padded copies, and
    // the result is read back row by row at the stride.
    ShaderDevice->Process(f, fxObject(&plain), fxObject(&expected), fxObject(&target),
                          &TestBitmapAdapter);
    TPaddedPicture paddedOut(TfxTestBitmap(37, 23), 4);
    ShaderDevice->Process(f, fxObject(&padded), fxObject(&paddedOut), fxObject(&paddedTarget),
                          &adapter);
    TfxTestBitmap viaPadded(37, 23);
    for (int y = 0; y < 23; ++y)
      std::copy_n(adapter.GetScanline(fxObject(&paddedOut), y), 37, &viaPadded.At(0, y));
    ExpectSame(viaPadded, expected);
  }
}

TEST_P(DeviceContract, FramedInputKeepsPixelsAndFadesBeyondTheEdge) {
  TfxTestBitmap in = StructuredPicture(100, 50, false);
  TProgramFilter framed({&kCopy}, true);
  ExpectSame(RunOn(framed, in), in);

  // One texel to the left: the first column reads the transparent frame.
  TProgramFilter left({&kLeft}, true);
  // Framing adds a one-texel border on each side, so the sampled picture is 102 wide and 1/102 is
  // one texel. Column 0 reads the transparent border, and column 1 reads input column 0.
  left.SetValue("Shift", 1.0 / 102.0);
  const TfxTestBitmap out = RunOn(left, in);
  ASSERT_EQ(out.W, 100);
  for (int y = 0; y < 50; y += 7) {
    EXPECT_EQ(out.At(0, y), 0u) << "row " << y;
    EXPECT_EQ(out.At(1, y), in.At(0, y)) << "row " << y;
  }
}

TEST_P(DeviceContract, UnframedSamplingWrapsAround) {
  TfxTestBitmap in = StructuredPicture(64, 16, false);
  TProgramFilter left({&kLeft});
  left.SetValue("Shift", 1.0 / 64.0);
  const TfxTestBitmap out = RunOn(left, in);
  // Without a frame, column 0 shifted one texel left wraps round to column 63.
  EXPECT_EQ(out.At(0, 5), in.At(63, 5));
}

TEST_P(DeviceContract, SecondPassReadsTheFirstPassResult) {
  TfxTestBitmap in = StructuredPicture(50, 40);
  TProgramFilter twice({&kInvert, &kInvert});
  // Invert twice is the identity only if pass 2 reads pass 1's result. Invert then copy must
  // differ from the input.
  ExpectSame(RunOn(twice, in), in);
  TProgramFilter once({&kInvert, &kCopy});
  const TfxTestBitmap inverted = RunOn(once, in);
  EXPECT_NE(ComparePictures(inverted, in, 0).MaxChannel, 0);
}

TEST_P(DeviceContract, TargetIsStretchedAndAbsentTargetReadsTransparent) {
  // A flat-colour target stays flat when stretched from 7 x 5 to 40 x 30, so exact equality holds.
  TfxTestBitmap in(40, 30), target(7, 5, Premul(10, 200, 90));
  TProgramFilter f({&kTarget});
  ExpectSame(RunOn(f, in, &target), TfxTestBitmap(40, 30, Premul(10, 200, 90)));
  TfxTestBitmap other(3, 9, Premul(250, 20, 5));  // another size: the texture is re-made
  ExpectSame(RunOn(f, in, &other), TfxTestBitmap(40, 30, Premul(250, 20, 5)));
  // A separate filter, because `f` still has a target set.
  TProgramFilter none({&kTarget});
  ExpectSame(RunOn(none, in), TfxTestBitmap(40, 30, 0));
}

TEST_P(DeviceContract, NoiseLoadsOnceAndUnknownNamesFail) {
  TfxTestBitmap in(512, 512);
  const int before = InternalLoads();
  TProgramFilter a({&kNoise}, false, "clouds"), b({&kNoise}, false, "CLOUDS");
  const TfxTestBitmap first = RunOn(a, in);
  // The first run loads the noise once; the repeat must not load it again.
  EXPECT_EQ(InternalLoads(), before + 1);
  RunOn(a, in);
  EXPECT_EQ(InternalLoads(), before + 1);
  EXPECT_NE(first.At(10, 10), 0u);
  EXPECT_EQ(first.At(10, 10) >> 24, 255u) << "the noise is opaque";
  ExpectSame(RunOn(b, in), first);  // resource names match ignoring case

  TProgramFilter bad({&kNoise}, false, "nonesuch");
  bad.SetValue("Input", EncodeObject(fxObject(&in)));
  // An unknown internal resource name throws while Output is being computed and leaves the filter
  // not modified.
  EXPECT_THROW(bad.GetValue("Output"), EfxResNotFound);
  EXPECT_FALSE(bad.Modified());
}

TEST_P(DeviceContract, ChainKeepsIntermediateResultsOnTheDevice) {
  TfxTestBitmap in = StructuredPicture(64, 48);
  TProgramFilter first({&kInvert}), second({&kInvert});
  first.SetValue("Input", EncodeObject(fxObject(&in)));
  // The second filter reads the first's output directly.
  second.SetInputFilter(&first);
  auto* out = DecodeObject(second.GetValue("Output")).As<TfxTestBitmap>();
  ASSERT_NE(out, nullptr);
  ExpectSame(*out, in);
  auto* mid = first.Output().As<TfxTestBitmap>();
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(mid->W, 64);
  // Pixel 5 of the intermediate output is still 0 although the input was inverted. The CPU-side
  // bitmap is only sized while the chained result stays on the device.
  EXPECT_EQ(mid->Px[5], 0u) << "the intermediate output is sized, not filled";
}

TEST_P(DeviceContract, MissingProgramLeavesTheOutputEmpty) {
  TProgramFilter f({&kBroken});
  // A handle of 0 for pass 1 marks the program as missing. Running then yields a transparent
  // picture of the input size.
  EXPECT_EQ(f.ShaderHandle(1), 0);
  TfxTestBitmap in = StructuredPicture(20, 20);
  const TfxTestBitmap out = RunOn(f, in);
  ExpectSame(out, TfxTestBitmap(20, 20, 0));
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceContract, ::testing::Values("gl", "cpu"),
                         [](const auto& info) { return info.param; });

// The one rule of device choice: headless, and with a host whose context
// cannot be made (the viewer where Qt offers no OpenGL 3.3 core).
TEST(DeviceChoice, MakesTheDeviceAPreferenceAsksFor) {
  // Empty when no OpenGL device can be made here. The cases below then expect no device for an
  // explicit "gl".
  const char* gl = ProbeShaderDeviceGL() ? "gl" : "";
  int opened = 0;
  // The first callback counts attempts to open the host's context and always fails. The other two
  // do nothing.
  const TfxGLHost failing{[&] { return ++opened, false; }, [] {}, [] {}};
  const struct {
    const char* Preferred;
    bool Hosted;
    const char* Made;  // "" when none
    int Opened;
  } cases[] = {
      {"cpu", false, "cpu", 0}, {"CPU", false, "cpu", 0}, {"", false, *gl && !EffectsFasterOnCpu() ? gl : "cpu", 0},
      {"gl", false, gl, 0},     {"GL", false, gl, 0},     {"cpu", true, "cpu", 0},
      {"", true, "cpu", 1},  // never a headless context in place of the host's
      {"gl", true, "", 1},
  };
  for (const auto& c : cases) {
    opened = 0;
    // A default TfxGLHost means no host.
    const auto made = MakeShaderDevice(c.Preferred, 8, 4, c.Hosted ? failing : TfxGLHost{});
    EXPECT_EQ(made ? made->DeviceName() : "", std::string(c.Made))
        << "'" << c.Preferred << "' hosted " << c.Hosted;
    EXPECT_EQ(opened, c.Opened) << "'" << c.Preferred << "' hosted " << c.Hosted;
    if (made) {
      EXPECT_EQ(made->Width(), 8);
    }
  }
  // The environment stands in for an empty preference only.
  setenv("PIXOMIR_FX_DEVICE", "cpu", 1);
  EXPECT_STREQ(MakeShaderDevice("", 8, 4)->DeviceName(), "cpu");
  if (*gl) {
    EXPECT_STREQ(MakeShaderDevice("gl", 8, 4)->DeviceName(), "gl");
  }
  // Unset so later tests see no preference from the environment.
  unsetenv("PIXOMIR_FX_DEVICE");
}

// Start-up registers the catalogue and makes the device; shutdown undoes both,
// the device before the host's context. The catalogue alone leaves the device be.
TEST(DeviceChoice, EngineStartsAndStopsInOrder) {
  ShaderDevice.reset();
  // Clears the shared device and registry so the engine starts from nothing.
  DestroyFilterRegistry();
  {
    TfxEngine engine("cpu");
    EXPECT_EQ(engine.DeviceName(), "cpu");
    EXPECT_EQ(ShaderDevice->Width(), 512);
    // 57 is the number of filters the catalogue registers.
    EXPECT_EQ(FilterRegistry().size(), 57u);
    EXPECT_NE(CreateFilterByName("Swirl"), nullptr);
  }
  EXPECT_FALSE(ShaderDevice);
  EXPECT_TRUE(FilterRegistry().empty());
  std::string events;
  {
    // The host's open fails, so no device is made. The close callback still runs, and it finds no
    // device, giving "open close ".
    TfxEngine none("gl", {[&] { return events += "open ", false; }, [] {},
                          [&] { events += ShaderDevice ? "close-with-device " : "close "; }});
    EXPECT_EQ(none.DeviceName(), "");
  }
  EXPECT_EQ(events, "open close ");
  // A device made outside any engine, to show that an engine without a device kind leaves it
  // untouched.
  ShaderDevice = MakeShaderDevice("cpu", 16, 16);
  {
    TfxEngine catalogue;
    EXPECT_EQ(FilterRegistry().size(), 57u);
  }
  EXPECT_TRUE(FilterRegistry().empty());
  EXPECT_TRUE(ShaderDevice) << "the catalogue alone made no device and leaves this one";
  ShaderDevice.reset();
  // Restores the registry for the rest of the process.
  RegisterCatalogue();  // the other tests share the process's registry
}

}  // namespace

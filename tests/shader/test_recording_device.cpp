// The shader filter's side of the device contract, observed through a device
// that records every call instead of drawing: bindings, passes, resizes, chains.
#include <gtest/gtest.h>

#include <sstream>

#include "shader/fx_shader.h"
#include "support/fx_test_support.h"

namespace {

// Stands in for a drawing device: each call becomes one text line in Log, and shader constants go
// into Const, so a test can check a run as one joined string. The base size is 512x512, and the
// tests that use 512x512 inputs expect no resize line.
class TRecordingDevice : public TfxShaderDevice {
 public:
  TRecordingDevice() : TfxShaderDevice(512, 512) {}
  const char* DeviceName() const override { return "recording"; }
  std::vector<std::string> Log;
  // Holds the last value set for each register index. A register that was never set has no entry,
  // so count(i) == 0 means nothing was bound there.
  std::map<int, std::array<float, 4>> Const;

  // The base version runs first, then the call is logged with its size, e.g. "resize 640x480".
  void ResizeDevice(int w, int h) override {
    TfxShaderDevice::ResizeDevice(w, h);
    Say("resize " + std::to_string(w) + "x" + std::to_string(h));
  }
  // Ids count up from 1 in creation order on this device. UseRecordingDevice makes a new device
  // for each test, so the first program a test makes is always 1, and a two-pass filter gets 1 and
  // 2.
  int CreateShader(const TfxProgramCode& code) override {
    Say(std::string("create ") + code.Name);
    return ++FNext;
  }
  void DestroyShader(int s) override { Say("destroy " + std::to_string(s)); }
  void SetShader(int s) override { Say("shader " + std::to_string(s)); }
  // Not logged; a later call for the same register overwrites the earlier value.
  void SetShaderParamF(int i, float x, float y, float z, float w) override { Const[i] = {x, y, z, w}; }

 protected:
  // The object and adapter class are ignored; only antiAlias changes the line, "input framed"
  // instead of "input".
  void BindInput(TfxObject, TfxAdapterClass, bool antiAlias) override {
    Say(antiAlias ? "input framed" : "input");
  }
  void BindChainedInput() override { Say("chained input"); }
  void BindTarget(TfxObject) override { Say("target"); }
  void BindInternal(const std::string& name) override { Say("internal " + name); }
  void ClearSurface() override { Say("clear"); }
  void DrawPass(bool) override { Say("draw"); }
  void PassResultToUnit0() override { Say("pass to unit 0"); }
  void KeepResult() override { Say("keep"); }
  void ReadBack(TfxObject, TfxAdapterClass) override { Say("read back"); }

 private:
  void Say(const std::string& s) { Log.push_back(s); }
  int FNext = 0;
};

// Installs a new recording device as the process's ShaderDevice, which releases the previous one.
// The raw pointer it returns is valid only while ShaderDevice still owns that device.
TRecordingDevice* UseRecordingDevice() {
  EnsureCatalogue();
  auto dev = std::make_unique<TRecordingDevice>();
  TRecordingDevice* raw = dev.get();
  ShaderDevice = std::move(dev);
  return raw;
}

// Only Name is ever read here, for the "create" line, so the program text can stay null.
const TfxProgramCode kPass1{"pass1", nullptr, nullptr};
const TfxProgramCode kPass2{"pass2", nullptr, nullptr};

// Values of every kind, and two passes; records FPass as PreparePass sees it.
class TProbeFilter : public TfxShaderFilter {
 public:
  static constexpr const char* ClassName = "TProbeFilter";
  // The order of this list sets the registers, as BindsEachValueToItsRegister shows: Center 0,
  // Amplitude 1, Target 2 (binds nothing), Color 3. Input and Output, at 4 and 5, also bind
  // nothing.
  static TfxFilterRec FilterAttr() {
    return MakeFilterRec("Probe", "",
                         {PointValue("Center", "", 150, 150), FloatValue("Amplitude", "", 0.5, 0, 1),
                          TargetValue(), ColorValue("Color", "", 0xFF203040u)});
  }
  // Only passes == 2 adds the second pass. A width of -1 keeps the computed width; any width >= 0
  // replaces it, and 0 gives the empty output used in ZeroSizeProducesNothingAndKeepsTheOldOutput.
  explicit TProbeFilter(int passes = 1, int width = -1) : TfxShaderFilter(FilterAttr()), FWidthOverride(width) {
    CreatePass(1, kPass1);
    if (passes == 2) CreatePass(2, kPass2);
    FPassCount = passes;
  }
  // FPass is recorded before the base preparation runs, so Passes lists pass numbers in the order
  // they are drawn, e.g. {1, 2}.
  void PreparePass() override {
    Passes.push_back(FPass);
    TfxShaderFilter::PreparePass();
  }
  void CalcOutputSize(int& w, int& h) override {
    TfxShaderFilter::CalcOutputSize(w, h);
    if (FWidthOverride >= 0) w = FWidthOverride;
  }
  // These setters write the base's protected fields directly. Anti-aliasing makes the input bind
  // as "input framed", and a non-empty internal name adds an "internal NAME" line after the
  // target.
  void SetAntiAlias(bool on) { FAntiAlise = on; }
  void SetInternal(const std::string& name) { FNeedInternalSecondTex = name; }
  std::vector<int> Passes;

 private:
  int FWidthOverride;
};

// Each entry is followed by "; ", the last one too, so every expected string ends with "; ". An
// empty log gives "".
std::string Joined(const std::vector<std::string>& log) {
  std::ostringstream s;
  for (const auto& l : log) s << l << "; ";
  return s.str();
}

// For a 400x200 input, the point (100, 50) becomes (100/400, 50/200) = (0.25, 0.25). The colour
// 0xFF203040 splits into 32, 48 and 64 over 255, with alpha 1.
TEST(RecordingDevice, BindsEachValueToItsRegister) {
  TRecordingDevice* dev = UseRecordingDevice();
  TProbeFilter f;
  TfxTestBitmap in(400, 200);
  f.SetValue("Input", EncodeObject(fxObject(&in)));
  f.SetValue("Center", EncodePoint({100, 50}));
  f.SetValue("Amplitude", 0.75);
  f.GetValue("Output");
  using A = std::array<float, 4>;
  EXPECT_EQ(dev->Const[0], (A{0.25f, 0.25f, 0, 0})) << "points arrive in texture units";
  EXPECT_EQ(dev->Const[1], (A{0.75f, 0, 0, 0}));
  EXPECT_EQ(dev->Const.count(2), 0u) << "a bitmap value binds nothing";
  EXPECT_EQ(dev->Const[3], (A{32 / 255.f, 48 / 255.f, 64 / 255.f, 1.f}));
  EXPECT_EQ(dev->Const.count(4) + dev->Const.count(5), 0u) << "Input and Output bind nothing";
}

// The log is cleared after SetValue, so only the run itself shows. The first pass's result moves
// to unit 0 for the second pass, and only the last pass reads back.
TEST(RecordingDevice, RunsPassesInOrderFeedingEachIntoTheNext) {
  TRecordingDevice* dev = UseRecordingDevice();
  TProbeFilter f(2);
  TfxTestBitmap in(512, 512);
  f.SetValue("Input", EncodeObject(fxObject(&in)));
  dev->Log.clear();
  f.GetValue("Output");
  EXPECT_EQ(Joined(dev->Log),
            "input; clear; shader 1; draw; pass to unit 0; clear; shader 2; draw; read back; ");
  EXPECT_EQ(f.Passes, (std::vector<int>{1, 2}));
  EXPECT_EQ(f.Pass(), 2) << "FPass keeps the last pass drawn";
}

// Only the first log line is checked. A first run at 640x480 resizes; a second run at the same
// size starts straight with "input"; a smaller picture resizes down.
TEST(RecordingDevice, FollowsTheOutputSizeUpAndDown) {
  TRecordingDevice* dev = UseRecordingDevice();
  TProbeFilter f;
  TfxTestBitmap a(640, 480), b(320, 240);
  auto run = [&](TfxTestBitmap& in) {
    dev->Log.clear();
    f.SetValue("Input", EncodeObject(fxObject(&in)));
    f.GetValue("Output");
    return dev->Log.front();
  };
  EXPECT_EQ(run(a), "resize 640x480");
  EXPECT_EQ(run(a), "input");
  EXPECT_EQ(run(b), "resize 320x240");
}

// The 3x3 target causes no resize. The bindings come in a fixed order, framed input, target,
// internal texture, and all of them come before the clear.
TEST(RecordingDevice, BindsTargetFrameAndNoiseWhenAsked) {
  TRecordingDevice* dev = UseRecordingDevice();
  TProbeFilter f;
  f.SetAntiAlias(true);
  f.SetInternal("clouds");
  TfxTestBitmap in(512, 512), target(3, 3);
  f.SetValue("Input", EncodeObject(fxObject(&in)));
  f.SetValue("Target", EncodeObject(fxObject(&target)));
  dev->Log.clear();
  f.GetValue("Output");
  EXPECT_EQ(Joined(dev->Log), "input framed; target; internal clouds; clear; shader 1; draw; read back; ");
}

// The first filter's result stays on the device ("keep") and the second filter binds it as chained
// input, with no read-back between them. "shader 2" is the second filter's program, because that
// filter was created second.
TEST(RecordingDevice, ChainKeepsTheFirstResultOnTheDevice) {
  TRecordingDevice* dev = UseRecordingDevice();
  TProbeFilter first, second;
  TfxTestBitmap in(512, 512);
  first.SetValue("Input", EncodeObject(fxObject(&in)));
  second.SetInputFilter(&first);
  dev->Log.clear();
  second.GetValue("Output");
  EXPECT_EQ(Joined(dev->Log),
            "input; clear; shader 1; draw; keep; chained input; clear; shader 2; draw; read back; ");
  EXPECT_FALSE(first.NoCopyForOutput());
}

// A width of 0 ends the run before any device call: Output is null, the log stays empty and the
// filter is not left marked modified.
TEST(RecordingDevice, ZeroSizeProducesNothingAndKeepsTheOldOutput) {
  TRecordingDevice* dev = UseRecordingDevice();
  TProbeFilter f(1, 0);
  TfxTestBitmap in(8, 8);
  f.SetValue("Input", EncodeObject(fxObject(&in)));
  dev->Log.clear();
  EXPECT_TRUE(f.GetValue("Output").IsNull());
  EXPECT_TRUE(dev->Log.empty());
  EXPECT_FALSE(f.Modified());
}

// Center holds text that cannot be parsed as a point, so the run throws EfxConvertError.
// Modified() is false afterwards, and a valid point lets the next run produce output, so the
// failed run did not stay open.
TEST(RecordingDevice, ErrorsInsideApplyStillCloseTheRun) {
  UseRecordingDevice();
  TProbeFilter f;
  TfxTestBitmap in(8, 8);
  f.SetValue("Input", EncodeObject(fxObject(&in)));
  f.SetValue("Center", "fxpointbroken");
  EXPECT_THROW(f.GetValue("Output"), EfxConvertError);
  EXPECT_FALSE(f.Modified());
  f.SetValue("Center", EncodePoint({1, 1}));
  EXPECT_FALSE(f.GetValue("Output").IsNull()) << "the filter is usable again";
}

// Programs are created in the constructor and destroyed by the destructor when the inner scope
// ends, in id order.
TEST(RecordingDevice, ProgramsAreMadeOncePerFilterAndReleased) {
  TRecordingDevice* dev = UseRecordingDevice();
  {
    TProbeFilter f(2);
    EXPECT_EQ(Joined(dev->Log), "create pass1; create pass2; ");
    dev->Log.clear();
  }
  EXPECT_EQ(Joined(dev->Log), "destroy 1; destroy 2; ");
}

}  // namespace

/*
 * Runs shader filters on the calling thread's device. Apply first reruns a chained predecessor
 * with its result kept on the device, then sizes the output and hands the filter to Process.
 * Process binds the input, target and internal textures, draws every pass with PreparePass setting
 * that pass's program and values, and then keeps or reads back the result. A filter's programs
 * belong to the device that was current when they were made, and it runs and frees them only while
 * that device is still the thread's ShaderDevice.
 */
#include "shader/fx_shader.h"

#include <algorithm>
#include <cmath>

thread_local std::unique_ptr<TfxShaderDevice> ShaderDevice;

// ---------------------------------------------------------------------------
// Device: the processing contract, shared by every device.

void TfxShaderDevice::ResizeDevice(int width, int height) {
  FWidth = width;
  FHeight = height;
}

void TfxShaderDevice::Process(TfxShaderFilter& filter, TfxObject input, TfxObject output,
                              TfxObject target, TfxAdapterClass adapter) {
  if (!Ready()) return;
  const int w = adapter->GetWidth(output);
  const int h = adapter->GetHeight(output);
  // The device is resized only when the output's size differs from the last one, so repeated
  // frames of one size skip the resize.
  if (w != FWidth || h != FHeight) ResizeDevice(w, h);

  BeginProcess();
  // EndProcess runs on every exit from here, also when a pass throws.
  struct TEnd {
    TfxShaderDevice* d;
    ~TEnd() { d->EndProcess(); }
  } end{this};

  if (filter.FInputFilter)
    BindChainedInput();
  else
    BindInput(input, adapter, filter.FAntiAlise);
  if (target) BindTarget(target);
  if (!filter.FNeedInternalSecondTex.empty()) BindInternal(filter.FNeedInternalSecondTex);

  // Passes count from 1. FPass is set before PreparePass picks FShaders[FPass], and every pass but
  // the last moves its result to unit 0 as the next pass's input.
  for (int p = 1; p <= filter.FPassCount; ++p) {
    filter.FPass = p;
    ClearSurface();
    filter.PreparePass();
    DrawPass(filter.FAntiAlise);
    if (p < filter.FPassCount) PassResultToUnit0();
  }

  if (filter.FNoCopyForOutput)
    KeepResult();
  else
    ReadBack(output, adapter);
}

// ---------------------------------------------------------------------------
// Shader filter

TfxShaderFilter::TfxShaderFilter(const TfxFilterRec& attr) : TfxFilter(attr) {}

TfxShaderFilter::~TfxShaderFilter() {
  // Programs belong to the device that made them; a replaced device took them along.
  if (!FDevice || FDevice != ShaderDevice.get()) return;
  for (int p = 1; p <= FPassCount; ++p)
    if (FShaders[p]) FDevice->DestroyShader(FShaders[p]);
}

void TfxShaderFilter::CreatePass(int pass, const TfxProgramCode& code) {
  // Outside 1..kMaxPasses, or with no device, nothing is made. The device is recorded so the
  // destructor and Apply can tell whether it was replaced.
  if (!ShaderDevice || pass < 1 || pass > kMaxPasses) return;
  FDevice = ShaderDevice.get();
  FShaders[pass] = FDevice->CreateShader(code);
}

void TfxShaderFilter::CalcOutputSize(int& width, int& height) {
  width = GetObjectWidth(FInput);
  height = GetObjectHeight(FInput);
}

void TfxShaderFilter::PreparePass() {
  ShaderDevice->SetShader(FShaders[FPass]);
  BindValues();
}

void TfxShaderFilter::BindValues() {
  const float win = float(GetObjectWidth(FInput));
  const float hin = float(GetObjectHeight(FInput));
  for (size_t i = 0; i < FValues.size(); ++i) {
    const TfxValueRec& v = FValues[i];
    switch (v.ValueType) {
      case feValueFloat:
        ShaderDevice->SetShaderParamF(int(i), float(v.Value.AsNumber()), 0, 0, 0);
        break;
      case feValuePoint: {
        // Far past the picture the devices' float arithmetic overflows or loses
        // every digit in different ways, so points stop 64 picture sizes out.
        const TfxPoint p = DecodePoint(v.Value);
        // Points bind in input-relative units: (960, -100) on a 1920 x 1080 input gives (0.5,
        // -0.0926), and x = 200000 stops at 64.
        ShaderDevice->SetShaderParamF(int(i), std::clamp(p.X / win, -64.f, 64.f),
                                      std::clamp(p.Y / hin, -64.f, 64.f), 0, 0);
        break;
      }
      case feValueColor: {
        const uint32_t c = v.Value.AsColor();
        // $AARRGGBB unpacks to r, g, b, a in 0..1: 0x80FF0000 gives (1, 0, 0, 0.502).
        ShaderDevice->SetShaderParamF(int(i), float((c >> 16) & 255) / 255.f,
                                      float((c >> 8) & 255) / 255.f, float(c & 255) / 255.f,
                                      float(c >> 24) / 255.f);
        break;
      }
      case feValueBitmap:
        break;
    }
  }
}

void TfxShaderFilter::Apply() {
  // The closer clears FModified on every exit, so a filter left without an input or an adapter
  // still counts as processed.
  if (!FModified) return;
  FProcessing = true;
  struct TClose {
    TfxShaderFilter* f;
    ~TClose() {
      if (f->FInputFilter) {
        auto* prev = static_cast<TfxShaderFilter*>(f->FInputFilter);
        prev->FNoCopyForOutput = false;
        f->FInput = TfxObject{};
      }
      f->FProcessing = false;
      f->FModified = false;
    }
  } close{this};

  if (FInputFilter) {
    // Only shader filters exist, so the predecessor is one too.
    auto* prev = static_cast<TfxShaderFilter*>(FInputFilter);
    prev->FNoCopyForOutput = true;
    prev->FModified = true;  // its result must be on the device now, not from an earlier run
    prev->Apply();
    FInput = prev->FOutput;
  }
  if (!FInput) return;

  TfxAdapterClass adapter = FindAdapter(FInput);
  int w = 0, h = 0;
  CalcOutputSize(w, h);
  if (!adapter || w <= 0 || h <= 0) return;

  SizeOutput(adapter, w, h);
  // After a device change the passes belong to the old device, so nothing is processed.
  if (ShaderDevice && FDevice == ShaderDevice.get())
    ShaderDevice->Process(*this, FInput, FOutput, FTarget, adapter);
}

// Device choice and engine start-up, in one place. The device contract
// (fx_shader.h) knows no concrete device; this is where "gl" and "cpu" are
// told apart, probed and made.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shader/fx_shader.h"

// True where effects run faster on the CPU device than on OpenGL: the only
// OpenGL is a software rasterizer (llvmpipe, softpipe) and the processor has
// SIMD lanes for the kernels. Measured on 2 cores at 1920x1080, the CPU device
// on lanes took 0.2-0.8x llvmpipe's time for each effect measured.
bool EffectsFasterOnCpu();

// Makes the device a preference asks for: "cpu"; "gl" (nullptr when no OpenGL
// 3.3 context can be made or no program compiles); "" for OpenGL where it
// works and EffectsFasterOnCpu() is false, otherwise the CPU device. An empty
// preference takes PIXOMIR_FX_DEVICE ("gl" or "cpu") where that is set. With
// makeCurrent the OpenGL device runs in a context its host owns and makes
// current through that hook; the preference alone decides there.
std::unique_ptr<TfxShaderDevice> MakeShaderDevice(const std::string& preferred, int width,
                                                  int height,
                                                  const std::function<void()>& makeCurrent = {});

// The device class chosen at start-up, made later by CreateShaderDevice.
struct TfxShaderDeviceClass {
  const char* Name;
  std::unique_ptr<TfxShaderDevice> (*Create)(int width, int height);
};

extern const TfxShaderDeviceClass* ShaderDeviceClass;

// Chooses OpenGL when a 3.3 context can be made, a program compiles and
// EffectsFasterOnCpu() is false, otherwise the CPU device. "gl" or "cpu" (or
// PIXOMIR_FX_DEVICE for an empty preference) forces one; "gl" may leave none.
const TfxShaderDeviceClass* ChooseShaderDevice(const std::string& preferred = "");
void CreateShaderDevice(int width = 512, int height = 512);
void DestroyShaderDevice();

// The engine's start-up and shutdown in their order: the catalogue registered,
// then the device made (through make, or MakeShaderDevice); on destruction the
// device goes first, then the registry. Adapters belong to the toolkit layer
// and stay the caller's. DeviceName() is empty when no device could be made.
class TfxEngine {
 public:
  using TMaker = std::function<std::unique_ptr<TfxShaderDevice>()>;
  explicit TfxEngine(const std::string& preferred, TMaker make = {});
  ~TfxEngine();
  TfxEngine(const TfxEngine&) = delete;
  TfxEngine& operator=(const TfxEngine&) = delete;

  std::string DeviceName() const;
};

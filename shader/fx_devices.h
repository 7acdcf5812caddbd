// Device choice and engine start-up, in one place. The device contract
// (fx_shader.h) knows no concrete device; this is where "gl" and "cpu" are
// told apart, probed and made.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shader/fx_shader.h"

// The OpenGL context a hosted device runs on, kept by its host (the viewer's,
// shared with its scene). Open makes it (false when it is no OpenGL 3.3 core
// context); MakeCurrent runs before every device operation; Close drops it
// once the device is gone, or when no device could be made on it.
struct TfxGLHost {
  std::function<bool()> Open;
  std::function<void()> MakeCurrent;
  std::function<void()> Close;
};

// True where effects run faster on the CPU device than on OpenGL: the only
// OpenGL is a software rasterizer (llvmpipe, softpipe) and the processor has
// SIMD lanes for the kernels. Measured on 2 cores at 1920x1080, the CPU device
// on lanes took 0.2-0.8x llvmpipe's time for each effect measured.
bool EffectsFasterOnCpu();

// Makes the device a preference asks for: "cpu"; "gl" (nullptr when no OpenGL
// 3.3 context can be made or no program compiles); "" for OpenGL where it
// works and EffectsFasterOnCpu() is false, otherwise the CPU device. Case does
// not matter; an empty preference takes PIXOMIR_FX_DEVICE ("gl" or "cpu")
// where that is set. With a host (Open set) OpenGL means a device on the
// host's context, never a headless one, and the preference alone decides.
std::unique_ptr<TfxShaderDevice> MakeShaderDevice(const std::string& preferred, int width,
                                                  int height, const TfxGLHost& host = {});

// The engine's start-up and shutdown in their order: the catalogue registered,
// then this thread's device made at 512 x 512 by MakeShaderDevice; on
// destruction the device goes first, then the host's context, then the
// registry. Adapters belong to the toolkit layer and stay the caller's.
class TfxEngine {
 public:
  TfxEngine();  // the catalogue alone, for work that processes nothing
  explicit TfxEngine(const std::string& preferred, TfxGLHost host = {});
  ~TfxEngine();
  TfxEngine(const TfxEngine&) = delete;
  TfxEngine& operator=(const TfxEngine&) = delete;

  // The device made at start-up: "gl", "cpu", or "" when none could be made.
  const std::string& DeviceName() const { return FDeviceName; }

 private:
  bool FOwnsDevice = false;
  TfxGLHost FHost;
  std::string FDeviceName;
};

#include "shader/fx_devices.h"

#include <cstdlib>

#include "effects/fx_catalogue.h"
#include "shader/fx_lane_rows.h"
#include "shader/fx_shader_cpu.h"
#include "shader/fx_shader_gl.h"

bool EffectsFasterOnCpu() { return ProbedSoftwareRenderer() && LaneCount() > 1; }

namespace {
// An empty preference takes PIXOMIR_FX_DEVICE ("gl" or "cpu") where it is set.
std::string Preference(const std::string& preferred) {
  const char* env = std::getenv("PIXOMIR_FX_DEVICE");
  return preferred.empty() && env ? std::string(env) : preferred;
}
}  // namespace

std::unique_ptr<TfxShaderDevice> MakeShaderDevice(const std::string& asked, int width, int height,
                                                  const std::function<void()>& makeCurrent) {
  const std::string preferred = Preference(asked);
  const bool cpuByDefault = preferred.empty() && !makeCurrent && EffectsFasterOnCpu();
  if (!SameText(preferred, "cpu") && !cpuByDefault) {
    std::unique_ptr<TfxShaderDevice> gl;
    if (makeCurrent)
      gl = CreateShaderDeviceGLHosted(width, height, makeCurrent);
    else if (ProbeShaderDeviceGL())
      gl = CreateShaderDeviceGL(width, height);
    if (gl || SameText(preferred, "gl")) return gl;
  }
  return std::make_unique<TfxShaderDeviceCPU>(width, height);
}

namespace {
const TfxShaderDeviceClass kGLClass{"gl",
                                    [](int w, int h) { return MakeShaderDevice("gl", w, h); }};
const TfxShaderDeviceClass kCPUClass{"cpu",
                                     [](int w, int h) { return MakeShaderDevice("cpu", w, h); }};
}  // namespace

const TfxShaderDeviceClass* ShaderDeviceClass = nullptr;

const TfxShaderDeviceClass* ChooseShaderDevice(const std::string& asked) {
  const std::string preferred = Preference(asked);
  if (SameText(preferred, "cpu") || (preferred.empty() && EffectsFasterOnCpu()))
    ShaderDeviceClass = &kCPUClass;
  else if (ProbeShaderDeviceGL())
    ShaderDeviceClass = &kGLClass;
  else
    ShaderDeviceClass = SameText(preferred, "gl") ? nullptr : &kCPUClass;
  return ShaderDeviceClass;
}

void CreateShaderDevice(int width, int height) {
  ShaderDevice = ShaderDeviceClass ? ShaderDeviceClass->Create(width, height) : nullptr;
}

void DestroyShaderDevice() { ShaderDevice.reset(); }

TfxEngine::TfxEngine(const std::string& preferred, TMaker make) {
  RegisterCatalogue();
  ShaderDevice = make ? make() : MakeShaderDevice(preferred, 512, 512);
}

TfxEngine::~TfxEngine() {
  DestroyShaderDevice();
  DestroyFilterRegistry();
}

std::string TfxEngine::DeviceName() const { return ShaderDevice ? ShaderDevice->DeviceName() : ""; }

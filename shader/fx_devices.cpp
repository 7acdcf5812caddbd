/*
 * Makes the thread's shader device and ties it to the engine's lifetime. MakeShaderDevice takes
 * the preference from its argument or else from PIXOMIR_FX_DEVICE, tries OpenGL unless the CPU is
 * asked for or favoured, and falls back to the CPU device except when "gl" was asked for.
 * TfxEngine stores the device in the thread-local ShaderDevice and, when it made it, drops the
 * device before closing the host context.
 */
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

std::unique_ptr<TfxShaderDevice> MakeGLDevice(int width, int height, const TfxGLHost& host) {
  if (!host.Open) return ProbeShaderDeviceGL() ? CreateShaderDeviceGL(width, height) : nullptr;
  if (!host.Open()) return nullptr;
  auto gl = CreateShaderDeviceGLHosted(width, height, host.MakeCurrent);
  // The context that Open made is closed here when no device could be made on it.
  if (!gl && host.Close) host.Close();
  return gl;
}
}  // namespace

std::unique_ptr<TfxShaderDevice> MakeShaderDevice(const std::string& asked, int width, int height,
                                                  const TfxGLHost& host) {
  const std::string preferred = Preference(asked);
  // With no preference and no host, a software-only OpenGL with lane rows makes the CPU device the
  // default; with a host, only the preference decides.
  const bool cpuByDefault = preferred.empty() && !host.Open && EffectsFasterOnCpu();
  if (!SameText(preferred, "cpu") && !cpuByDefault) {
    std::unique_ptr<TfxShaderDevice> gl = MakeGLDevice(width, height, host);
    if (gl || SameText(preferred, "gl")) return gl;
  }
  return std::make_unique<TfxShaderDeviceCPU>(width, height);
}

TfxEngine::TfxEngine() { RegisterCatalogue(); }

TfxEngine::TfxEngine(const std::string& preferred, TfxGLHost host)
    : FOwnsDevice(true), FHost(std::move(host)) {
  RegisterCatalogue();
  ShaderDevice = MakeShaderDevice(preferred, 512, 512, FHost);
  if (ShaderDevice) FDeviceName = ShaderDevice->DeviceName();
}

TfxEngine::~TfxEngine() {
  if (FOwnsDevice) {
    ShaderDevice.reset();
    if (FHost.Close) FHost.Close();
  }
  DestroyFilterRegistry();
}

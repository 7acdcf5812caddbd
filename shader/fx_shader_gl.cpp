/*
 * Implements the OpenGL shader device on either a headless surfaceless EGL context of its own or a
 * host's context, whose state it saves and restores around each call. Programs are fragment
 * shaders linked to one shared vertex shader that draws a quad over the whole surface. Two surface
 * textures alternate between passes, and FKept names the one a chain keeps for its successor. With
 * a software rasterizer, programs are rewritten to swap red and blue and, where uv is the pixel
 * grid, to fetch texels directly. Pictures larger than the GPU limit go to an embedded CPU device,
 * which lives only while a chain keeps its result there.
 */
#include "shader/fx_shader_gl.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <vector>

#include "shader/fx_resources.h"
#include "shader/fx_shader_cpu.h"

// ---------------------------------------------------------------------------
// Headless EGL context

struct TfxShaderDeviceGL::TContext {
  EGLDisplay Display = EGL_NO_DISPLAY;
  EGLContext Context = EGL_NO_CONTEXT;

  // Unbinds the context first if it is current on this thread, then destroys it; the display is
  // not terminated.
  ~TContext() {
    if (Context == EGL_NO_CONTEXT) return;
    if (eglGetCurrentContext() == Context)
      eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(Display, Context);
  }
};

namespace {
// Every failing step returns nullptr. The returned context is already current on the calling
// thread. Without a window or pbuffer, the platform and surfaceless extensions are required.
std::unique_ptr<TfxShaderDeviceGL::TContext> MakeHeadlessContext() {
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base") ||
      !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
    return nullptr;
  EGLDisplay dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY,
                                            nullptr);
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) return nullptr;
  if (!epoxy_has_egl_extension(dpy, "EGL_KHR_surfaceless_context") ||
      !eglBindAPI(EGL_OPENGL_API))
    return nullptr;

  EGLConfig config = nullptr;
  EGLint count = 0;
  const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  // When no config offers desktop OpenGL, falls back to a context without a config if the driver
  // allows that.
  if (!eglChooseConfig(dpy, configAttrs, &config, 1, &count) || count < 1) {
    if (!epoxy_has_egl_extension(dpy, "EGL_KHR_no_config_context")) return nullptr;
    config = EGL_NO_CONFIG_KHR;
  }
  // Requests a 3.3 core context, the version that the vertex and probe sources declare.
  const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
  auto ctx = std::make_unique<TfxShaderDeviceGL::TContext>();
  ctx->Display = dpy;
  ctx->Context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttrs);
  // On failure Context stays EGL_NO_CONTEXT, so the discarded TContext's destructor does nothing.
  // A failing make-current destroys the new context through the same destructor.
  if (ctx->Context == EGL_NO_CONTEXT) return nullptr;
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx->Context)) return nullptr;
  return ctx;
}

// The largest side both a sampled texture and a render target may have.
int QueryMaxSize() {
  // The result is at least 1, so a query that leaves 0 does not make every picture too large.
  GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  return std::max(1, std::min({texture, renderbuffer, viewport[0], viewport[1]}));
}

// epoxy reports versions as major*10+minor, so 33 means OpenGL 3.3.
bool IsCoreContext33() { return epoxy_is_desktop_gl() && epoxy_gl_version() >= 33; }

// Maps the quad's unit corners to clip space and passes uv as the corner scaled and offset by
// fxUvMap (x scale, x offset, y scale, y offset), which DrawPass sets for the anti-alias frame.
const char kVertexSource[] = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform vec4 fxUvMap;
out vec2 uv;
void main() {
  uv = vec2(aCorner.x * fxUvMap.x + fxUvMap.y, aCorner.y * fxUvMap.z + fxUvMap.w);
  gl_Position = vec4(aCorner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A minimal program that Probe compiles and links to test the driver.
const char kProbeSource[] = R"(#version 330 core
in vec2 uv;
uniform sampler2D Texture0;
out vec4 fragColor;
void main() { fragColor = texture(Texture0, uv); }
)";

// Returns 0 on failure, after writing up to 2047 characters of the info log to stderr.
GLuint Compile(GLenum kind, const char* source, const char* name) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[2048] = {0};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  std::fprintf(stderr, "pixomir: program %s does not compile: %s\n", name, log);
  glDeleteShader(s);
  return 0;
}

// Detaching after the link lets the caller delete the fragment shader at once. A failed link is
// logged and returns 0.
GLuint Link(GLuint vs, GLuint fs, const char* name) {
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDetachShader(p, vs);
  glDetachShader(p, fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  char log[2048] = {0};
  glGetProgramInfoLog(p, sizeof log, nullptr, log);
  std::fprintf(stderr, "pixomir: program %s does not link: %s\n", name, log);
  glDeleteProgram(p);
  return 0;
}

// Looks for the names of two software rasterizers in the renderer string; a null string counts as
// hardware.
bool IsSoftwareRenderer() {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return r && (std::strstr(r, "llvmpipe") || std::strstr(r, "softpipe"));
}

// Samples of texture K at the interpolated uv, as written in a program.
const std::regex& SampleAtUv(int unit) {
  // Only units 0 and 1 have patterns, so unit 2 is never rewritten to a fetch.
  static const std::regex kUnit[2] = {std::regex(R"(texture\s*\(\s*Texture0\s*,\s*uv\s*\))"),
                                      std::regex(R"(texture\s*\(\s*Texture1\s*,\s*uv\s*\))")};
  return kUnit[unit];
}

// Only where uv is the interpolated input throughout: never declared again (a
// parameter, a local) nor assigned.
unsigned UnitsSampledAtUv(const char* glsl) {
  // uv must be declared exactly once, as the input, and never assigned. A helper that takes a vec2
  // uv parameter makes two declarations, and then no unit is rewritten. The [^=] in kAssigned
  // keeps a comparison uv == x from counting as an assignment.
  static const std::regex kDeclared(R"(\bvec2\s+uv\b)"), kAssigned(R"(\buv\s*[-+*/]?=[^=])");
  const std::string text = glsl;
  const auto declarations = std::distance(
      std::sregex_iterator(text.begin(), text.end(), kDeclared), std::sregex_iterator());
  if (declarations != 1 || std::regex_search(text, kAssigned)) return 0;
  unsigned units = 0;
  // Bit k is set when unit k is sampled at uv, so a program sampling both units gives 3.
  for (int k = 0; k < 2; ++k)
    if (std::regex_search(glsl, SampleAtUv(k))) units |= 1u << k;
  return units;
}

// A program for the software paths: its output swaps red and blue (the
// surfaces hold memory order), and the units in `fetchUnits` read the texel
// under the pixel instead of filtering at uv: the same value where texture
// and target are the pixel grid, without the rasterizer's filtering code.
std::string SoftwareSource(const char* glsl, unsigned fetchUnits) {
  std::string text = glsl;
  // Each matching sample becomes a texelFetch at the fragment's integer pixel coordinate.
  for (int k = 0; k < 2; ++k)
    if (fetchUnits & (1u << k))
      text = std::regex_replace(text, SampleAtUv(k),
                                "texelFetch(Texture" + std::to_string(k) +
                                    ", ivec2(gl_FragCoord.xy), 0)");
  std::smatch out, version;
  static const std::regex kOutput(R"(\bout\s+vec4\s+(\w+)\s*;)"), kVersion(R"(#version[^\n]*\n)");
  // Without these it does not compile on a core context anyway.
  if (!std::regex_search(text, out, kOutput)) return text;
  const std::string output = out[1].str();
  if (!std::regex_search(text, version, kVersion)) return text;
  const size_t body = size_t(version.position(0) + version.length(0));
  const auto line = std::count(text.begin(), text.begin() + body, '\n') + 1;
  text.insert(body, "#define main fx_program_main\n#line " + std::to_string(line) + "\n");
  // The appended main runs the renamed program and then swaps red and blue in its output variable,
  // since software surfaces hold memory order.
  text += "\n#undef main\nvoid main() {\n  fx_program_main();\n  " + output + " = " + output +
          ".bgra;\n}\n";
  return text;
}

// `swapRB`: the texture holds memory-order words ($AARRGGBB as B,G,R,A bytes) in
// its R,G,B,A slots, and the sampler swaps red and blue back.
GLuint NewTexture(int w, int h, const void* pixels, GLint format = GL_RGBA8, bool swapRB = false) {
  // A single level with linear filtering and repeat wrapping, the same sampling the CPU device
  // reproduces. Null pixels leave the contents undefined.
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  if (swapRB) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
  }
  // Without swapRB, the BGRA upload format converts memory-order words to RGBA as they go up.
  glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, swapRB ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE,
               pixels);
  return t;
}

// Zeroes the name so that a second call deletes nothing.
void DeleteTexture(GLuint& t) {
  if (t) glDeleteTextures(1, &t);
  t = 0;
}

// Rows of an adapter picture as one block when they are contiguous, else nullptr.
const uint32_t* ContiguousRows(TfxObject obj, TfxAdapterClass a, int w, int h) {
  // Only the last row's address is compared: for w = 100 and h = 50, row 49 must start 4900 words
  // after row 0. A single row is contiguous by itself.
  const uint32_t* first = a->GetScanline(obj, 0);
  if (!first || h == 1) return first;
  const uint32_t* last = a->GetScanline(obj, h - 1);
  return last == first + size_t(w) * size_t(h - 1) ? first : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Host state saved around every call on a host's context

struct TfxShaderDeviceGL::THostState {
  GLint Fbo = 0, Program = 0, Vao = 0, ActiveTexture = GL_TEXTURE0, Viewport[4] = {0, 0, 0, 0};
  GLint Textures[3] = {0, 0, 0};
  GLboolean Blend = GL_FALSE, Depth = GL_FALSE, Scissor = GL_FALSE, Stencil = GL_FALSE,
            Cull = GL_FALSE;
  GLint UnpackAlignment = 4, UnpackRowLength = 0, PackAlignment = 4;

  // Saves texture units 0 to 2, the three samplers the device binds; unit 2 stays active until
  // Restore sets the saved unit.
  void Save() {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &Fbo);
    glGetIntegerv(GL_CURRENT_PROGRAM, &Program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &Vao);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &ActiveTexture);
    glGetIntegerv(GL_VIEWPORT, Viewport);
    for (int i = 0; i < 3; ++i) {
      glActiveTexture(GL_TEXTURE0 + i);
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &Textures[i]);
    }
    Blend = glIsEnabled(GL_BLEND);
    Depth = glIsEnabled(GL_DEPTH_TEST);
    Scissor = glIsEnabled(GL_SCISSOR_TEST);
    Stencil = glIsEnabled(GL_STENCIL_TEST);
    Cull = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &UnpackAlignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &UnpackRowLength);
    glGetIntegerv(GL_PACK_ALIGNMENT, &PackAlignment);
  }

  static void Enable(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }

  // Textures are rebound unit by unit before the saved active unit is restored, since a bind
  // applies to the active unit.
  void Restore() const {
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(Fbo));
    glUseProgram(GLuint(Program));
    glBindVertexArray(GLuint(Vao));
    for (int i = 0; i < 3; ++i) {
      glActiveTexture(GL_TEXTURE0 + i);
      glBindTexture(GL_TEXTURE_2D, GLuint(Textures[i]));
    }
    glActiveTexture(GLenum(ActiveTexture));
    glViewport(Viewport[0], Viewport[1], Viewport[2], Viewport[3]);
    Enable(GL_BLEND, Blend);
    Enable(GL_DEPTH_TEST, Depth);
    Enable(GL_SCISSOR_TEST, Scissor);
    Enable(GL_STENCIL_TEST, Stencil);
    Enable(GL_CULL_FACE, Cull);
    glPixelStorei(GL_UNPACK_ALIGNMENT, UnpackAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, UnpackRowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, PackAlignment);
  }
};

// ---------------------------------------------------------------------------
// Creation

namespace {
struct TProbe {
  bool Ok = false;
  bool Software = false;
};

// Probed once per process on a throwaway context, which is destroyed when ctx goes out of scope.
// It records whether a 3.3 program compiles and links, and whether the renderer is a software one.
const TProbe& Probe() {
  static const TProbe probe = [] {
    TProbe r;
    auto ctx = MakeHeadlessContext();
    if (!ctx || epoxy_gl_version() < 33) return r;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexSource, "vertex");
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kProbeSource, "probe");
    GLuint p = vs && fs ? Link(vs, fs, "probe") : 0;
    if (p) glDeleteProgram(p);
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    r.Ok = p != 0;
    r.Software = r.Ok && IsSoftwareRenderer();
    return r;
  }();
  return probe;
}
}  // namespace

bool ProbeShaderDeviceGL() { return Probe().Ok; }
bool ProbedSoftwareRenderer() { return Probe().Software; }

// The own context is current once MakeHeadlessContext returns. A device whose resources failed to
// initialise is dropped.
std::unique_ptr<TfxShaderDevice> CreateShaderDeviceGL(int width, int height, TfxGLPaths paths) {
  auto ctx = MakeHeadlessContext();
  if (!ctx || epoxy_gl_version() < 33) return nullptr;
  auto dev = std::make_unique<TfxShaderDeviceGL>(width, height, std::move(ctx), nullptr, paths);
  if (!dev->Usable()) return nullptr;
  return dev;
}

std::unique_ptr<TfxShaderDevice> CreateShaderDeviceGLHosted(int width, int height,
                                                           std::function<void()> makeCurrent) {
  // The host's function makes its context current before the version check, and again on every
  // later MakeCurrent.
  if (makeCurrent) makeCurrent();
  if (!IsCoreContext33()) return nullptr;
  auto dev = std::make_unique<TfxShaderDeviceGL>(width, height, nullptr, std::move(makeCurrent));
  if (!dev->Usable()) return nullptr;
  return dev;
}

TfxShaderDeviceGL::TfxShaderDeviceGL(int width, int height, std::unique_ptr<TContext> own,
                                     std::function<void()> hostMakeCurrent, TfxGLPaths paths)
    : TfxShaderDevice(width, height),
      FContext(std::move(own)),
      FHostMakeCurrent(std::move(hostMakeCurrent)) {
  // Host state exists only for a hosted device; an own context needs nothing restored.
  if (!FContext) FHost = std::make_unique<THostState>();
  MakeCurrent();
  // With software paths the program swaps red and blue itself, so transfers use RGBA; otherwise
  // BGRA converts on transfer.
  FSoftware = paths == TfxGLPaths::Auto ? IsSoftwareRenderer() : paths == TfxGLPaths::Software;
  FPixelFormat = FSoftware ? GL_RGBA : GL_BGRA;
  if (FHost) FHost->Save();
  InitResources();
  if (FHost) FHost->Restore();
}

// Makes the context current so the deletions reach the right objects. The own context itself is
// destroyed afterwards, with FContext.
TfxShaderDeviceGL::~TfxShaderDeviceGL() {
  MakeCurrent();
  for (auto& [handle, prog] : FPrograms)
    for (const TLinked& v : prog.Variant)
      if (v.Id) glDeleteProgram(v.Id);
  for (GLuint* t : {&FSurface[0], &FSurface[1], &FInput.Tex, &FTarget.Tex, &FInternalTex, &FBlack})
    DeleteTexture(*t);
  if (FFbo) glDeleteFramebuffers(1, &FFbo);
  if (FVbo) glDeleteBuffers(1, &FVbo);
  if (FVao) glDeleteVertexArrays(1, &FVao);
  if (FVertexShader) glDeleteShader(FVertexShader);
}

// Calls the host function every time, since another context may be current. An own context is
// switched only when it is not current already.
void TfxShaderDeviceGL::MakeCurrent() const {
  if (FHostMakeCurrent) FHostMakeCurrent();
  if (FContext && eglGetCurrentContext() != FContext->Context)
    eglMakeCurrent(FContext->Display, EGL_NO_SURFACE, EGL_NO_SURFACE, FContext->Context);
}

void TfxShaderDeviceGL::InitResources() {
  FVertexShader = Compile(GL_VERTEX_SHADER, kVertexSource, "vertex");
  // If the vertex shader fails, FReady stays false and every later call declines to work.
  if (!FVertexShader) return;
  // Two triangles covering the unit square: six vertices of two floats each.
  static const float kCorners[12] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glGenVertexArrays(1, &FVao);
  glBindVertexArray(FVao);
  glGenBuffers(1, &FVbo);
  glBindBuffer(GL_ARRAY_BUFFER, FVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenFramebuffers(1, &FFbo);
  FMaxSize = QueryMaxSize();
  // The environment may lower the limit but never raise it: LimitSize ignores values of 0 or less
  // and values at or above the queried maximum.
  if (const char* forced = std::getenv("PIXOMIR_GL_MAX_SIZE")) LimitSize(std::atoi(forced));
  const uint32_t transparent = 0;
  // A 1x1 transparent texture for units that have nothing to sample.
  FBlack = NewTexture(1, 1, &transparent);
  MakeSurfaces();
  FReady = true;
}

void TfxShaderDeviceGL::LimitSize(int maxSide) {
  if (maxSide > 0 && maxSide < FMaxSize) FMaxSize = maxSide;
}

void TfxShaderDeviceGL::MakeSurfaces() {
  // Sizes are clamped to 1..FMaxSize, so with a limit of 8192 a request for 10000 gets 8192. The
  // kept result is dropped because the textures are new.
  FWidth = std::clamp(FWidth, 1, FMaxSize);
  FHeight = std::clamp(FHeight, 1, FMaxSize);
  DeleteTexture(FSurface[0]);
  DeleteTexture(FSurface[1]);
  FSurface[0] = NewTexture(FWidth, FHeight, nullptr, GL_RGBA8, FSoftware);
  FSurface[1] = NewTexture(FWidth, FHeight, nullptr, GL_RGBA8, FSoftware);
  FSurfaceW = FWidth;
  FSurfaceH = FHeight;
  FKept = -1;
}

void TfxShaderDeviceGL::ResizeDevice(int width, int height) {
  TfxShaderDevice::ResizeDevice(width, height);
  // Before the resources exist there is nothing to recreate.
  if (!FReady) return;
  // Called before a process begins: the context may be another's.
  MakeCurrent();
  if (FHost) FHost->Save();
  MakeSurfaces();
  if (FHost) FHost->Restore();
}

// The texture name holding the kept result, or 0 when nothing is kept.
unsigned TfxShaderDeviceGL::KeptTexture() const { return FKept >= 0 ? FSurface[FKept] : 0; }

// Hands the kept texture to the caller; ReleaseTexture deletes such a texture later. The surface
// slot takes spare when it has the surface size, else a new texture, and spare is deleted. Returns
// 0 when nothing is kept on the GPU.
unsigned TfxShaderDeviceGL::TakeKeptTexture(unsigned spare, int spareWidth, int spareHeight) {
  if (!FReady || FKept < 0 || FKeptOnCpu) return 0;
  MakeCurrent();
  if (FHost) FHost->Save();
  // Another context of the group samples it next: finish drawing it first.
  glFinish();
  const unsigned taken = FSurface[FKept];
  if (spare && spareWidth == FSurfaceW && spareHeight == FSurfaceH) {
    FSurface[FKept] = spare;
  } else {
    GLuint old = spare;
    DeleteTexture(old);
    FSurface[FKept] = NewTexture(FSurfaceW, FSurfaceH, nullptr, GL_RGBA8, FSoftware);
  }
  // The kept result has left, so a chained successor starts from the transparent texture.
  FKept = -1;
  if (FHost) FHost->Restore();
  return taken;
}

void TfxShaderDeviceGL::ReleaseTexture(unsigned texture) {
  if (!texture) return;
  MakeCurrent();
  GLuint t = texture;
  glDeleteTextures(1, &t);
}

// ---------------------------------------------------------------------------
// Programs

TfxShaderDeviceGL::TLinked TfxShaderDeviceGL::Build(const std::string& name, const char* glsl,
                                                    unsigned fetchUnits) const {
  // The software path compiles the rewritten source, and the fetch units take effect only there.
  const std::string text = FSoftware ? SoftwareSource(glsl, fetchUnits) : std::string(glsl);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, text.c_str(), name.c_str());
  GLuint p = fs ? Link(FVertexShader, fs, name.c_str()) : 0;
  if (fs) glDeleteShader(fs);
  if (!p) return {};
  // Sampler uniforms are set once, to units 0 to 2, while the program is in use; samplers a
  // program lacks are skipped.
  glUseProgram(p);
  const char* samplers[3] = {"Texture0", "Texture1", "Texture2"};
  for (int i = 0; i < 3; ++i) {
    GLint loc = glGetUniformLocation(p, samplers[i]);
    if (loc >= 0) glUniform1i(loc, i);
  }
  // The locations of the constant array c and of fxUvMap, or -1 where the program does not use
  // them.
  return {p, glGetUniformLocation(p, "c"), glGetUniformLocation(p, "fxUvMap")};
}

int TfxShaderDeviceGL::CreateShader(const TfxProgramCode& code) {
  // A program without GLSL text cannot run here; 0 means failure.
  if (!FReady || !code.Glsl) return 0;
  MakeCurrent();
  if (FHost) FHost->Save();
  TProgram prog;
  prog.Name = code.Name ? code.Name : "";
  prog.Variant[0] = Build(prog.Name, code.Glsl, 0);
  prog.CpuRow = code.CpuRow;
  // Only the software paths keep the source and the fetch units, which VariantFor needs to build
  // variants on first use.
  if (FSoftware) prog.FetchUnits = UnitsSampledAtUv(code.Glsl);
  if (prog.FetchUnits) prog.Source = code.Glsl;
  if (FHost) FHost->Restore();
  // A failed plain build fails the whole program; variants that fail later fall back to it.
  if (!prog.Variant[0].Id) return 0;
  const int handle = FNextHandle++;
  FPrograms[handle] = std::move(prog);
  return handle;
}

// The program variant fetching at the pixel for the given units, made on first
// use; the plain program where the variant cannot be made.
const TfxShaderDeviceGL::TLinked& TfxShaderDeviceGL::VariantFor(TProgram& prog, unsigned units) {
  // Units the program cannot rewrite are masked off: a request for 3 with FetchUnits 1 gives
  // variant 1. Tried keeps a failed build from being attempted again on every pass.
  units &= prog.FetchUnits;
  if (!prog.Tried[units]) {
    prog.Tried[units] = true;
    prog.Variant[units] = Build(prog.Name, prog.Source.c_str(), units);
  }
  return prog.Variant[units].Id ? prog.Variant[units] : prog.Variant[0];
}

void TfxShaderDeviceGL::DestroyShader(int shader) {
  auto it = FPrograms.find(shader);
  if (it == FPrograms.end()) return;
  MakeCurrent();
  for (const TLinked& v : it->second.Variant)
    if (v.Id) glDeleteProgram(v.Id);
  // Also removes the CPU copy made while routing, if there is one.
  if (FCpu && it->second.CpuHandle) FCpu->DestroyShader(it->second.CpuHandle);
  FPrograms.erase(it);
}

void TfxShaderDeviceGL::SetShader(int shader) {
  // While passes are routed to the CPU, the handle is translated to the CPU device's own; the GL
  // handle is kept as well.
  if (FRoute) FRoute->SetShader(CpuHandle(shader));
  FCurrent = shader;
}

// Called only while routing, when FCpu exists. The CPU program is created from the stored row
// function on first use and cached until ReleaseCpu; 0 when there is no row function.
int TfxShaderDeviceGL::CpuHandle(int shader) {
  auto it = FPrograms.find(shader);
  if (it == FPrograms.end() || !it->second.CpuRow) return 0;
  TProgram& prog = it->second;
  if (!prog.CpuHandle) prog.CpuHandle = FCpu->CreateShader({"", nullptr, prog.CpuRow});
  return prog.CpuHandle;
}

void TfxShaderDeviceGL::SetShaderParamF(int index, float x, float y, float z, float w) {
  // Constants go to the routed CPU device as well as into the GL copy, and both drop indices
  // outside 0..15.
  if (FRoute) FRoute->SetShaderParamF(index, x, y, z, w);
  if (index < 0 || index >= 16) return;
  FConst[index][0] = x;
  FConst[index][1] = y;
  FConst[index][2] = z;
  FConst[index][3] = w;
}

// ---------------------------------------------------------------------------
// Processing

bool TfxShaderDeviceGL::Fits(const TfxShaderFilter& filter, TfxObject input, TfxObject output,
                             TfxObject target, TfxAdapterClass adapter) const {
  // A null adapter counts as fitting. Otherwise both sides plus the frame must stay within
  // FMaxSize: with a limit of 4096, an anti-aliased input 4095 wide needs 4097 and does not fit.
  auto fits = [&](TfxObject obj, TfxAdapterClass a, int border) {
    return !a || (a->GetWidth(obj) + border <= FMaxSize && a->GetHeight(obj) + border <= FMaxSize);
  };
  // A chained filter's input is the kept texture, so the input picture's size does not matter.
  const bool chained = filter.InputFilter() != nullptr;
  return fits(output, adapter, 0) && (chained || fits(input, adapter, filter.AntiAlias() ? 2 : 0)) &&
         (!target || fits(target, FindAdapter(target), 0));
}

void TfxShaderDeviceGL::Process(TfxShaderFilter& filter, TfxObject input, TfxObject output,
                                TfxObject target, TfxAdapterClass adapter) {
  if (!FReady) return;
  // A chain that went to the CPU stays there: its kept result lives on that device.
  const bool keptOnCpu = filter.InputFilter() && FKeptOnCpu;
  if (!keptOnCpu && Fits(filter, input, output, target, adapter)) {
    // Back on the GPU, a CPU device left over from a chain is freed.
    if (FKeptOnCpu) ReleaseCpu();
    FKeptOnCpu = false;
    TfxShaderDevice::Process(filter, input, output, target, adapter);
    return;
  }
  // Reached when the pictures are too large, or when a chain continues from a result kept on the
  // CPU.
  ProcessOnCpu(filter, input, output, target, adapter);
}

void TfxShaderDeviceGL::ProcessOnCpu(TfxShaderFilter& filter, TfxObject input, TfxObject output,
                                     TfxObject target, TfxAdapterClass adapter) {
  if (!FCpu) FCpu = std::make_unique<TfxShaderDeviceCPU>(1, 1);
  // A predecessor's result kept here moves to the CPU as this filter's plain input.
  TfxFilter* previous = filter.InputFilter();
  const bool moveKept = previous && !FKeptOnCpu;
  if (moveKept) {
    // As on either device alone, a chain whose size changes starts from nothing.
    const bool sameSize = adapter->GetWidth(output) == FWidth && adapter->GetHeight(output) == FHeight;
    MoveKeptInto(input, adapter, sameSize);
    // The filter is unchained for the CPU run, so the CPU device reads the input as a plain
    // picture. TRestore restores the predecessor and clears the route even when Process throws.
    filter.SetInputFilter(nullptr);
  }
  struct TRestore {
    TfxShaderDeviceGL* d;
    TfxShaderFilter& f;
    TfxFilter* previous;
    ~TRestore() {
      d->FRoute = nullptr;
      if (previous) f.SetInputFilter(previous);
    }
  } restore{this, filter, moveKept ? previous : nullptr};
  FRoute = FCpu.get();
  FCpu->Process(filter, input, output, target, adapter);
  // When this filter keeps its result for a successor, the CPU device and its kept copy stay
  // alive; otherwise they are freed at once.
  FKeptOnCpu = filter.NoCopyForOutput();
  if (!FKeptOnCpu) ReleaseCpu();
}

// The CPU device holds several copies of a picture too large for the GPU: it
// lives only as long as a chain keeps its result there.
void TfxShaderDeviceGL::ReleaseCpu() {
  // CPU handles die with the device, so every program forgets its own and CpuHandle remakes it
  // when needed.
  FCpu.reset();
  for (auto& [handle, prog] : FPrograms) prog.CpuHandle = 0;
}

void TfxShaderDeviceGL::MoveKeptInto(TfxObject picture, TfxAdapterClass adapter, bool valid) {
  // Writes an all-zero picture when nothing is kept, or when the sizes differ (a device of 800x600
  // against a 1024x768 picture, say).
  if (FKept < 0 || !valid || adapter->GetWidth(picture) != FWidth ||
      adapter->GetHeight(picture) != FHeight) {  // lost: an empty picture
    adapter->BeginUpdate(picture);
    for (int y = 0; y < adapter->GetHeight(picture); ++y)
      if (uint32_t* row = adapter->GetScanline(picture, y))
        std::memset(row, 0, size_t(adapter->GetWidth(picture)) * 4);
    adapter->EndUpdate(picture);
    FKept = -1;
    return;
  }
  // The kept surface is attached and read between the usual begin and end, so host state is saved
  // and restored; ReadBack also clears FKept.
  BeginProcess();
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FSurface[FKept], 0);
  ReadBack(picture, adapter);
  EndProcess();
}

// Puts the context into the state every pass assumes: no blending or tests, rows packed at 4
// bytes, and the device's framebuffer and quad bound. Host state is saved first and restored in
// EndProcess.
void TfxShaderDeviceGL::BeginProcess() {
  MakeCurrent();
  if (FHost) FHost->Save();
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, FFbo);
  glBindVertexArray(FVao);
  // The target must be bound again in each process through BindTarget.
  FHasTarget = false;
}

void TfxShaderDeviceGL::EndProcess() {
  if (FHost) FHost->Restore();
}

// A picture whose version the texture already holds is not read again.
void TfxShaderDeviceGL::UploadPicture(TUpload& up, TfxObject obj, TfxAdapterClass a, bool frame) {
  const int w = a->GetWidth(obj), h = a->GetHeight(obj);
  const int border = frame ? 1 : 0;
  const bool sameSize = up.Tex && up.W == w + 2 * border && up.H == h + 2 * border;
  const uint64_t version = a->GetVersion(obj);
  // A version of 0 never matches, so such a picture is uploaded every time.
  if (sameSize && version && version == up.Version) return;
  // Uploads go through unit 0; DrawPass binds all units afterwards.
  glActiveTexture(GL_TEXTURE0);
  if (!sameSize) {
    DeleteTexture(up.Tex);
    up.W = w + 2 * border;
    up.H = h + 2 * border;
    // A framed texture starts all zero; later uploads only touch its interior.
    std::vector<uint32_t> zero(frame ? size_t(up.W) * size_t(up.H) : 0);
    up.Tex = NewTexture(up.W, up.H, frame ? zero.data() : nullptr, GL_RGBA8, FSoftware);
  }
  glBindTexture(GL_TEXTURE_2D, up.Tex);
  // A contiguous picture goes up in one call, else row by row, offset by the border to sit inside
  // the frame.
  if (const uint32_t* block = ContiguousRows(obj, a, w, h)) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, border, border, w, h, FPixelFormat, GL_UNSIGNED_BYTE, block);
  } else {
    for (int y = 0; y < h; ++y)
      if (const uint32_t* row = a->GetScanline(obj, y))
        glTexSubImage2D(GL_TEXTURE_2D, 0, border, y + border, w, 1, FPixelFormat,
                        GL_UNSIGNED_BYTE, row);
  }
  // Asked again: handing out rows may count as a change.
  up.Version = a->GetVersion(obj);
}

void TfxShaderDeviceGL::BindInput(TfxObject input, TfxAdapterClass adapter, bool antiAlias) {
  UploadPicture(FInput, input, adapter, antiAlias);
  FUnit0 = FInput.Tex;
  FUnit0W = FInput.W;
  FUnit0H = FInput.H;
  // An uploaded input leaves both surfaces free, so the first pass draws into surface 0.
  FDrawInto = 0;
}

void TfxShaderDeviceGL::BindChainedInput() {
  if (FKept < 0) {  // nothing kept (or lost to a resize): an empty picture
    FUnit0 = FBlack;
    FUnit0W = FUnit0H = 1;
    FDrawInto = 0;
    return;
  }
  FUnit0 = FSurface[FKept];
  FUnit0W = FSurfaceW;
  FUnit0H = FSurfaceH;
  // Passes draw into the other surface so that the kept one can be sampled.
  FDrawInto = 1 - FKept;
}

void TfxShaderDeviceGL::BindTarget(TfxObject target) {
  TfxAdapterClass a = FindAdapter(target);
  // An unknown adapter or an empty target leaves FHasTarget false, and unit 1 samples the
  // transparent texture.
  if (!a || a->GetWidth(target) <= 0 || a->GetHeight(target) <= 0) return;
  UploadPicture(FTarget, target, a, false);
  FHasTarget = true;
}

void TfxShaderDeviceGL::BindInternal(const std::string& name) {
  // The name is cleared and the texture deleted before loading. If LoadRawPicture throws, the name
  // stays empty, so DrawPass samples the transparent texture instead.
  if (name == FLoadedInternalName) return;
  FLoadedInternalName.clear();
  DeleteTexture(FInternalTex);
  const TfxRawPicture pic = LoadRawPicture(name);
  glActiveTexture(GL_TEXTURE0);
  // 16 bits: programs use filtered noise as offsets, and some drivers filter
  // 8-bit textures to 8-bit results, which makes the offsets step visibly.
  FInternalTex = NewTexture(pic.Width, pic.Height, pic.Pixels, GL_RGBA16);
  FLoadedInternalName = name;
  ++FInternalLoads;
}

// Every pass draws every pixel without blending, so the surface is cleared only
// where no program draws.
void TfxShaderDeviceGL::ClearSurface() {
  // Attaches the surface the pass will draw into and covers it with the viewport; the clear itself
  // happens in DrawPass when no program runs.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         FSurface[FDrawInto], 0);
  glViewport(0, 0, FWidth, FHeight);
}

// Units 0 and 1 whose texture is the pixel grid, so that a sample at uv is
// the texel under the pixel.
unsigned TfxShaderDeviceGL::UnitsAtPixel(bool antiAlias) const {
  // The framed input and a uv remapped through fxUvMap lie off the pixel grid, so no unit fetches
  // directly. A 640x480 input on a 640x480 surface with no target gives 1.
  if (antiAlias) return 0;
  unsigned units = 0;
  if (FUnit0W == FWidth && FUnit0H == FHeight) units |= 1;
  if (FHasTarget && FTarget.W == FWidth && FTarget.H == FHeight) units |= 2;
  return units;
}

void TfxShaderDeviceGL::DrawPass(bool antiAlias) {
  auto it = FPrograms.find(FCurrent);
  // An unknown program clears the surface to transparent, standing in for the pass that did not
  // run.
  if (it == FPrograms.end()) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  const TLinked& prog = VariantFor(it->second, UnitsAtPixel(antiAlias));
  glUseProgram(prog.Id);
  // All 16 constants are sent on every pass, since FConst holds the latest values.
  if (prog.ConstLoc >= 0) glUniform4fv(prog.ConstLoc, 16, &FConst[0][0]);
  if (antiAlias)
    glUniform4f(prog.UvMapLoc, float(FWidth) / float(FWidth + 2), 1.f / float(FWidth + 2),
                float(FHeight) / float(FHeight + 2), 1.f / float(FHeight + 2));
  else
    glUniform4f(prog.UvMapLoc, 1.f, 0.f, 1.f, 0.f);
  // A missing target or internal picture samples the transparent texture, as on the CPU device.
  const GLuint units[3] = {FUnit0, FHasTarget ? FTarget.Tex : FBlack,
                           FLoadedInternalName.empty() ? FBlack : FInternalTex};
  for (int i = 0; i < 3; ++i) {
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, units[i]);
  }
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

// The surface just drawn becomes unit 0 and the next pass draws into the other, so successive
// passes draw into 0, 1, 0 and so on.
void TfxShaderDeviceGL::PassResultToUnit0() {
  FUnit0 = FSurface[FDrawInto];
  FUnit0W = FSurfaceW;
  FUnit0H = FSurfaceH;
  FDrawInto = 1 - FDrawInto;
}

// Marks the surface last drawn as kept; the next filter's BindChainedInput samples it and draws
// into the other.
void TfxShaderDeviceGL::KeepResult() { FKept = FDrawInto; }

void TfxShaderDeviceGL::ReadBack(TfxObject output, TfxAdapterClass adapter) {
  // A result that is read back is delivered, so nothing remains kept for a chain.
  FKept = -1;
  adapter->BeginUpdate(output);
  // A contiguous output is filled in place by glReadPixels; otherwise the pixels go through a
  // temporary buffer that is copied row by row.
  if (uint32_t* block = const_cast<uint32_t*>(ContiguousRows(output, adapter, FWidth, FHeight))) {
    glReadPixels(0, 0, FWidth, FHeight, FPixelFormat, GL_UNSIGNED_BYTE, block);
  } else {
    std::vector<uint32_t> buf(size_t(FWidth) * size_t(FHeight));
    glReadPixels(0, 0, FWidth, FHeight, FPixelFormat, GL_UNSIGNED_BYTE, buf.data());
    for (int y = 0; y < FHeight; ++y)
      if (uint32_t* row = adapter->GetScanline(output, y))
        std::memcpy(row, &buf[size_t(y) * size_t(FWidth)], size_t(FWidth) * 4);
  }
  adapter->EndUpdate(output);
}

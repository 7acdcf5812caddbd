// Scene bindings of the effect engine: the image effect base that runs a
// filter over its owner's rendering, the adapter for scene bitmaps, and the
// 57 effect classes. A class Tvx<Name>Effect runs the filter registered as
// <Name>; its properties read and write that filter's values by name:
// floats and colours as Q_PROPERTYs (streamable, animatable), points and the
// target bitmap as plain accessors. Without a filter of that name getters
// read zero and setters do nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/fx_core.h"
#include "shader/fx_shader_gl.h"
#include "platform/scene/vx_control.h"

// Pixel adapter for TvxBitmap.
class TfxVXBitmapAdapter : public TfxAdapter {
 public:
  const char* ClassName() const override { return "TfxVXBitmapAdapter"; }
  bool Support(TfxObject obj) const override;
  TfxObject Create(int width, int height) const override;
  void Destroy(TfxObject obj) const override;
  int GetWidth(TfxObject obj) const override;
  int GetHeight(TfxObject obj) const override;
  uint32_t* GetScanline(TfxObject obj, int line) const override;
  void SetSize(TfxObject obj, int width, int height) const override;
  uint64_t GetVersion(TfxObject obj) const override;
};

extern const TfxVXBitmapAdapter VXBitmapAdapter;

class TvxImageFXEffect : public TvxEffect {
  Q_OBJECT

 public:
  ~TvxImageFXEffect() override;

  // Sets the filter's Input to `visual`, reads its Output (which processes)
  // and copies the result into `visual`; without a result `visual` stays.
  void ProcessEffect(TvxCanvas* canvas, TvxBitmap* visual, float data) override;
  // On an OpenGL device in the scene's share group the result stays there,
  // in a texture this effect owns; `visual` is read again only when its
  // version changes.
  bool ProcessEffectToTexture(const TvxBitmap& visual, TvxEffectResult& result) override;

  // The filter run by this effect (owned); nullptr when none is registered.
  TfxFilter* Filter() const { return FFilter.get(); }
  // The filter name for an effect class name: "TvxRippleEffect" -> "Ripple".
  static std::string FilterNameOf(const std::string& className);

  // Points and the target bitmap by value name, for callers that know the
  // name but not the class. False (and nothing set) where the filter has no
  // value of that name and kind.
  bool SetPointByName(const std::string& name, const TvxPoint& value);
  bool SetBitmapByName(const std::string& name, TvxBitmap* value);

 protected:
  TvxImageFXEffect(QObject* owner, const char* className);

  float ReadFloat(const char* name) const;
  void WriteFloat(const char* name, float value);
  TvxPoint ReadPoint(const char* name) const;
  void WritePoint(const char* name, const TvxPoint& value);
  uint32_t ReadColor(const char* name) const;
  void WriteColor(const char* name, uint32_t value);
  TvxBitmap* ReadBitmap(const char* name) const;
  void WriteBitmap(const char* name, TvxBitmap* value);

 private:
  bool HasValue(const std::string& name, TfxValueType type) const;
  void ReleaseTexture();

  std::unique_ptr<TfxFilter> FFilter;
  // The last result taken from the device that made it (not owned).
  TfxShaderDeviceGL* FTextureDevice = nullptr;
  TvxEffectResult FTexture;
};

// Accessors of one property each, forwarding to the filter value of that name.
#define VX_FX_FLOAT(Name) \
  float Name() const { return ReadFloat(#Name); } \
  void Set##Name(float v) { WriteFloat(#Name, v); }
#define VX_FX_COLOR(Name) \
  uint Name() const { return ReadColor(#Name); } \
  void Set##Name(uint v) { WriteColor(#Name, v); }
#define VX_FX_POINT(Name) \
  TvxPoint Name() const { return ReadPoint(#Name); } \
  void Set##Name(const TvxPoint& v) { WritePoint(#Name, v); }
#define VX_FX_BITMAP(Name) \
  TvxBitmap* Name() const { return ReadBitmap(#Name); } \
  void Set##Name(TvxBitmap* v) { WriteBitmap(#Name, v); }

// Registers the scene bitmap adapter with the engine and the 57 effect
// classes under their scene categories, in order.
void RegisterImageFXEffects();
// Unregisters the adapter (shutdown).
void UnregisterImageFXEffects();

// The 57 classes in registration order with their categories.
struct TvxImageFXClass {
  const char* Category;
  const QMetaObject* Class;
};
const std::vector<TvxImageFXClass>& ImageFXEffectClasses();

// The 57 classes Tvx<Name>Effect, generated from the effect declarations:
// each publishes its filter's floats and colours as properties, in order.
#include "dx_vgimagefx_classes.h"

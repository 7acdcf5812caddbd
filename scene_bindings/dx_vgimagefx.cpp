/*
 * Connects the scene's bitmaps to the image-filter library and wraps one filter per effect class.
 * The adapter lets the library create, size and read TvxBitmap objects. Each effect picks its
 * filter from its class name, forwards typed property reads and writes to the filter's named
 * values, and notifies parent effects after each write. Effects render either on the CPU, copying
 * the filter's Output back into the visual, or on the shader device. On the shader device the
 * result is a texture that the effect holds until the device changes or the effect is destroyed.
 */
#include "scene_bindings/dx_vgimagefx.h"

#include <cmath>

#include "platform/scene/vx_registry.h"

// ---------------------------------------------------------------------------
// Adapter

const TfxVXBitmapAdapter VXBitmapAdapter;

bool TfxVXBitmapAdapter::Support(TfxObject obj) const { return obj.Is<TvxBitmap>(); }

TfxObject TfxVXBitmapAdapter::Create(int width, int height) const {
  return fxObject(new TvxBitmap(width, height));
}

void TfxVXBitmapAdapter::Destroy(TfxObject obj) const { delete obj.As<TvxBitmap>(); }

int TfxVXBitmapAdapter::GetWidth(TfxObject obj) const {
  const TvxBitmap* b = obj.As<TvxBitmap>();
  return b ? b->Width() : 0;
}

int TfxVXBitmapAdapter::GetHeight(TfxObject obj) const {
  const TvxBitmap* b = obj.As<TvxBitmap>();
  return b ? b->Height() : 0;
}

uint32_t* TfxVXBitmapAdapter::GetScanline(TfxObject obj, int line) const {
  TvxBitmap* b = obj.As<TvxBitmap>();
  return b ? b->Scanline(line) : nullptr;
}

void TfxVXBitmapAdapter::SetSize(TfxObject obj, int width, int height) const {
  if (TvxBitmap* b = obj.As<TvxBitmap>()) b->SetSize(width, height);
}

uint64_t TfxVXBitmapAdapter::GetVersion(TfxObject obj) const {
  const TvxBitmap* b = obj.As<TvxBitmap>();
  return b ? b->Version() : 0;
}

// ---------------------------------------------------------------------------
// Image effect base

std::string TvxImageFXEffect::FilterNameOf(const std::string& className) {
  // "Tvx" + filter name + "Effect"
  if (className.size() <= 9) return std::string();
  // Strips the three-letter prefix and the six-letter suffix, so "TvxBlurEffect" (13 characters)
  // gives "Blur"; names of 9 characters or fewer give an empty filter name.
  return className.substr(3, className.size() - 9);
}

TvxImageFXEffect::TvxImageFXEffect(QObject* owner, const char* className)
    : TvxEffect(owner), FFilter(CreateFilterByName(FilterNameOf(className))) {
  SetDisablePaint(true);
}

TvxImageFXEffect::~TvxImageFXEffect() { ReleaseTexture(); }

// A texture of a device that has gone went with its context.
void TvxImageFXEffect::ReleaseTexture() {
  if (FTexture.Texture && FTextureDevice == ShaderDevice.get())
    FTextureDevice->ReleaseTexture(FTexture.Texture);
  FTexture = {};
  FTextureDevice = nullptr;
}

bool TvxImageFXEffect::ProcessEffectToTexture(const TvxBitmap& visual, TvxEffectResult& result) {
  auto* filter = dynamic_cast<TfxShaderFilter*>(FFilter.get());
  auto* device = dynamic_cast<TfxShaderDeviceGL*>(ShaderDevice.get());
  if (!filter || !device || !device->Hosted() || visual.IsEmpty()) return false;
  // A held texture belongs to one device, so switching devices releases the old texture before
  // processing.
  if (FTextureDevice != device) ReleaseTexture();
  // The device reads the picture only, whatever the adapter's signature says.
  const TfxVariant input = EncodeObject(fxObject(const_cast<TvxBitmap*>(&visual)));
  FFilter->SetValue("Input", input);
  // Kept-output mode is undone by the guard below on every way out of this method, including an
  // exception from GetValue.
  filter->SetNoCopyForOutput(true);
  struct TReset {
    TfxShaderFilter* f;
    ~TReset() { f->SetNoCopyForOutput(false); }
  } reset{filter};
  // Reading Output runs the filter on the device; the value read is not used.
  FFilter->GetValue("Output");
  // Passes the currently held texture and its size; a zero result means no texture was kept, and
  // the method then reports failure.
  const unsigned taken = device->TakeKeptTexture(FTexture.Texture, FTexture.Width, FTexture.Height);
  // Output was left unwritten: whoever reads it next runs the filter again.
  FFilter->SetValue("Input", input);
  if (!taken) return false;
  // The held texture is recorded at the device's current size and handed out in result;
  // ReleaseTexture frees it later, on a device change or in the destructor.
  FTexture = {taken, nullptr, device->Width(), device->Height()};
  FTextureDevice = device;
  result = FTexture;
  return true;
}

void TvxImageFXEffect::ProcessEffect(TvxCanvas*, TvxBitmap* visual, float) {
  if (!FFilter || !visual) return;
  // Setting Input always marks the filter modified: every call processes.
  FFilter->SetValue("Input", EncodeObject(fxObject(visual)));
  const TfxObject out = DecodeObject(FFilter->GetValue("Output"));
  // A filter that yields no bitmap leaves the visual untouched.
  if (const TvxBitmap* result = out.As<TvxBitmap>()) visual->Assign(*result);
}

float TvxImageFXEffect::ReadFloat(const char* name) const {
  return FFilter ? float(FFilter->GetValue(name).AsNumber()) : 0.f;
}

void TvxImageFXEffect::WriteFloat(const char* name, float value) {
  if (!FFilter) return;
  FFilter->SetValue(name, TfxVariant(double(value)));
  // Every write notifies parent effects, even when the value did not change.
  UpdateParentEffects();
}

TvxPoint TvxImageFXEffect::ReadPoint(const char* name) const {
  if (!FFilter) return TvxPoint{};
  const TfxPoint p = DecodePoint(FFilter->GetValue(name));
  // Whole pixels, halves to the even neighbour.
  return TvxPoint{std::nearbyint(p.X), std::nearbyint(p.Y)};
}

void TvxImageFXEffect::WritePoint(const char* name, const TvxPoint& value) {
  if (!FFilter) return;
  FFilter->SetValue(name, EncodePoint(MakePoint(value.X, value.Y)));
  UpdateParentEffects();
}

uint32_t TvxImageFXEffect::ReadColor(const char* name) const {
  return FFilter ? FFilter->GetValue(name).AsColor() : 0u;
}

void TvxImageFXEffect::WriteColor(const char* name, uint32_t value) {
  if (!FFilter) return;
  FFilter->SetValue(name, TfxVariant(unsigned(value)));
  UpdateParentEffects();
}

TvxBitmap* TvxImageFXEffect::ReadBitmap(const char* name) const {
  return FFilter ? DecodeObject(FFilter->GetValue(name)).As<TvxBitmap>() : nullptr;
}

void TvxImageFXEffect::WriteBitmap(const char* name, TvxBitmap* value) {
  if (!FFilter) return;
  FFilter->SetValue(name, EncodeObject(fxObject(value)));
  UpdateParentEffects();
}

bool TvxImageFXEffect::HasValue(const std::string& name, TfxValueType type) const {
  if (!FFilter) return false;
  // Both the type and the name must match, so SetPointByName returns false for a float value of
  // that name.
  for (const TfxValueRec& v : FFilter->Values())
    if (v.ValueType == type && SameText(v.Name, name)) return true;
  return false;
}

bool TvxImageFXEffect::SetPointByName(const std::string& name, const TvxPoint& value) {
  if (!HasValue(name, feValuePoint)) return false;
  WritePoint(name.c_str(), value);
  return true;
}

bool TvxImageFXEffect::SetBitmapByName(const std::string& name, TvxBitmap* value) {
  if (!HasValue(name, feValueBitmap)) return false;
  WriteBitmap(name.c_str(), value);
  return true;
}

// ---------------------------------------------------------------------------
// Registration (the classes and their table are generated)

void RegisterImageFXEffects() {
  RegisterAdapter(&VXBitmapAdapter);
  // Each class is registered alone under its own category; a class name already registered keeps
  // its first entry.
  for (const TvxImageFXClass& c : ImageFXEffectClasses())
    RegisterVisualObjects(QString::fromLatin1(c.Category), {c.Class});
}

void UnregisterImageFXEffects() { UnregisterAdapter(&VXBitmapAdapter); }

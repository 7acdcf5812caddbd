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
};

extern const TfxVXBitmapAdapter VXBitmapAdapter;

class TvxImageFXEffect : public TvxEffect {
  Q_OBJECT

 public:
  ~TvxImageFXEffect() override;

  // Sets the filter's Input to `visual`, reads its Output (which processes)
  // and copies the result into `visual`; without a result `visual` stays.
  void ProcessEffect(TvxCanvas* canvas, TvxBitmap* visual, float data) override;

  // The filter run by this effect (owned); nullptr when none is registered.
  TfxFilter* Filter() const { return FFilter.get(); }
  // The filter name for an effect class name: "TvxRippleEffect" -> "Ripple".
  static std::string FilterNameOf(const std::string& className);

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
  std::unique_ptr<TfxFilter> FFilter;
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

class TvxRippleEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Amplitude READ Amplitude WRITE SetAmplitude)
  Q_PROPERTY(float Frequency READ Frequency WRITE SetFrequency)
  Q_PROPERTY(float Phase READ Phase WRITE SetPhase)
  Q_PROPERTY(float AspectRatio READ AspectRatio WRITE SetAspectRatio)

 public:
  Q_INVOKABLE explicit TvxRippleEffect(QObject* owner = nullptr);
  VX_FX_POINT(Center)
  VX_FX_FLOAT(Amplitude)
  VX_FX_FLOAT(Frequency)
  VX_FX_FLOAT(Phase)
  VX_FX_FLOAT(AspectRatio)
};

class TvxSwirlEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Strength READ Strength WRITE SetStrength)
  Q_PROPERTY(float AspectRatio READ AspectRatio WRITE SetAspectRatio)

 public:
  Q_INVOKABLE explicit TvxSwirlEffect(QObject* owner = nullptr);
  VX_FX_POINT(Center)
  VX_FX_FLOAT(Strength)
  VX_FX_FLOAT(AspectRatio)
};

class TvxMagnifyEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Radius READ Radius WRITE SetRadius)
  Q_PROPERTY(float Magnification READ Magnification WRITE SetMagnification)
  Q_PROPERTY(float AspectRatio READ AspectRatio WRITE SetAspectRatio)

 public:
  Q_INVOKABLE explicit TvxMagnifyEffect(QObject* owner = nullptr);
  VX_FX_POINT(Center)
  VX_FX_FLOAT(Radius)
  VX_FX_FLOAT(Magnification)
  VX_FX_FLOAT(AspectRatio)
};

class TvxSmoothMagnifyEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float InnerRadius READ InnerRadius WRITE SetInnerRadius)
  Q_PROPERTY(float OuterRadius READ OuterRadius WRITE SetOuterRadius)
  Q_PROPERTY(float Magnification READ Magnification WRITE SetMagnification)
  Q_PROPERTY(float AspectRatio READ AspectRatio WRITE SetAspectRatio)

 public:
  Q_INVOKABLE explicit TvxSmoothMagnifyEffect(QObject* owner = nullptr);
  VX_FX_POINT(Center)
  VX_FX_FLOAT(InnerRadius)
  VX_FX_FLOAT(OuterRadius)
  VX_FX_FLOAT(Magnification)
  VX_FX_FLOAT(AspectRatio)
};

class TvxBandsEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float BandDensity READ BandDensity WRITE SetBandDensity)
  Q_PROPERTY(float BandIntensity READ BandIntensity WRITE SetBandIntensity)

 public:
  Q_INVOKABLE explicit TvxBandsEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(BandDensity)
  VX_FX_FLOAT(BandIntensity)
};

class TvxWaveEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Time READ Time WRITE SetTime)
  Q_PROPERTY(float WaveSize READ WaveSize WRITE SetWaveSize)

 public:
  Q_INVOKABLE explicit TvxWaveEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Time)
  VX_FX_FLOAT(WaveSize)
};

class TvxWrapEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float LeftStart READ LeftStart WRITE SetLeftStart)
  Q_PROPERTY(float LeftControl1 READ LeftControl1 WRITE SetLeftControl1)
  Q_PROPERTY(float LeftControl2 READ LeftControl2 WRITE SetLeftControl2)
  Q_PROPERTY(float LeftEnd READ LeftEnd WRITE SetLeftEnd)
  Q_PROPERTY(float RightStart READ RightStart WRITE SetRightStart)
  Q_PROPERTY(float RightControl1 READ RightControl1 WRITE SetRightControl1)
  Q_PROPERTY(float RightControl2 READ RightControl2 WRITE SetRightControl2)
  Q_PROPERTY(float RightEnd READ RightEnd WRITE SetRightEnd)

 public:
  Q_INVOKABLE explicit TvxWrapEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(LeftStart)
  VX_FX_FLOAT(LeftControl1)
  VX_FX_FLOAT(LeftControl2)
  VX_FX_FLOAT(LeftEnd)
  VX_FX_FLOAT(RightStart)
  VX_FX_FLOAT(RightControl1)
  VX_FX_FLOAT(RightControl2)
  VX_FX_FLOAT(RightEnd)
};

class TvxBandedSwirlEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Bands READ Bands WRITE SetBands)
  Q_PROPERTY(float Strength READ Strength WRITE SetStrength)
  Q_PROPERTY(float AspectRatio READ AspectRatio WRITE SetAspectRatio)

 public:
  Q_INVOKABLE explicit TvxBandedSwirlEffect(QObject* owner = nullptr);
  VX_FX_POINT(Center)
  VX_FX_FLOAT(Bands)
  VX_FX_FLOAT(Strength)
  VX_FX_FLOAT(AspectRatio)
};

class TvxPinchEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Radius READ Radius WRITE SetRadius)
  Q_PROPERTY(float Strength READ Strength WRITE SetStrength)
  Q_PROPERTY(float AspectRatio READ AspectRatio WRITE SetAspectRatio)

 public:
  Q_INVOKABLE explicit TvxPinchEffect(QObject* owner = nullptr);
  VX_FX_POINT(Center)
  VX_FX_FLOAT(Radius)
  VX_FX_FLOAT(Strength)
  VX_FX_FLOAT(AspectRatio)
};

class TvxTilerEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float VerticalTileCount READ VerticalTileCount WRITE SetVerticalTileCount)
  Q_PROPERTY(float HorizontalTileCount READ HorizontalTileCount WRITE SetHorizontalTileCount)
  Q_PROPERTY(float HorizontalOffset READ HorizontalOffset WRITE SetHorizontalOffset)
  Q_PROPERTY(float VerticalOffset READ VerticalOffset WRITE SetVerticalOffset)

 public:
  Q_INVOKABLE explicit TvxTilerEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(VerticalTileCount)
  VX_FX_FLOAT(HorizontalTileCount)
  VX_FX_FLOAT(HorizontalOffset)
  VX_FX_FLOAT(VerticalOffset)
};

class TvxPixellateEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float BlockCount READ BlockCount WRITE SetBlockCount)

 public:
  Q_INVOKABLE explicit TvxPixellateEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(BlockCount)
};

class TvxEmbossEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Amount READ Amount WRITE SetAmount)
  Q_PROPERTY(float Width READ Width WRITE SetWidth)

 public:
  Q_INVOKABLE explicit TvxEmbossEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Amount)
  VX_FX_FLOAT(Width)
};

class TvxSharpenEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Amount READ Amount WRITE SetAmount)

 public:
  Q_INVOKABLE explicit TvxSharpenEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Amount)
};

class TvxToonEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Levels READ Levels WRITE SetLevels)

 public:
  Q_INVOKABLE explicit TvxToonEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Levels)
};

class TvxSepiaEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Amount READ Amount WRITE SetAmount)

 public:
  Q_INVOKABLE explicit TvxSepiaEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Amount)
};

class TvxPaperSketchEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float BrushSize READ BrushSize WRITE SetBrushSize)

 public:
  Q_INVOKABLE explicit TvxPaperSketchEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(BrushSize)
};

class TvxPencilStrokeEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float BrushSize READ BrushSize WRITE SetBrushSize)

 public:
  Q_INVOKABLE explicit TvxPencilStrokeEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(BrushSize)
};

class TvxFillEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(uint Color READ Color WRITE SetColor)

 public:
  Q_INVOKABLE explicit TvxFillEffect(QObject* owner = nullptr);
  VX_FX_COLOR(Color)
};

class TvxFillRGBEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(uint Color READ Color WRITE SetColor)

 public:
  Q_INVOKABLE explicit TvxFillRGBEffect(QObject* owner = nullptr);
  VX_FX_COLOR(Color)
};

class TvxNormalBlendEffect : public TvxImageFXEffect {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TvxNormalBlendEffect(QObject* owner = nullptr);
  VX_FX_BITMAP(Target)
};

class TvxHueAdjustEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Hue READ Hue WRITE SetHue)

 public:
  Q_INVOKABLE explicit TvxHueAdjustEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Hue)
};

class TvxContrastEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Brightness READ Brightness WRITE SetBrightness)
  Q_PROPERTY(float Contrast READ Contrast WRITE SetContrast)

 public:
  Q_INVOKABLE explicit TvxContrastEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Brightness)
  VX_FX_FLOAT(Contrast)
};

class TvxBloomEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float BloomIntensity READ BloomIntensity WRITE SetBloomIntensity)
  Q_PROPERTY(float BaseIntensity READ BaseIntensity WRITE SetBaseIntensity)
  Q_PROPERTY(float BloomSaturation READ BloomSaturation WRITE SetBloomSaturation)
  Q_PROPERTY(float BaseSaturation READ BaseSaturation WRITE SetBaseSaturation)

 public:
  Q_INVOKABLE explicit TvxBloomEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(BloomIntensity)
  VX_FX_FLOAT(BaseIntensity)
  VX_FX_FLOAT(BloomSaturation)
  VX_FX_FLOAT(BaseSaturation)
};

class TvxGloomEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float GloomIntensity READ GloomIntensity WRITE SetGloomIntensity)
  Q_PROPERTY(float BaseIntensity READ BaseIntensity WRITE SetBaseIntensity)
  Q_PROPERTY(float GloomSaturation READ GloomSaturation WRITE SetGloomSaturation)
  Q_PROPERTY(float BaseSaturation READ BaseSaturation WRITE SetBaseSaturation)

 public:
  Q_INVOKABLE explicit TvxGloomEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(GloomIntensity)
  VX_FX_FLOAT(BaseIntensity)
  VX_FX_FLOAT(GloomSaturation)
  VX_FX_FLOAT(BaseSaturation)
};

class TvxInvertEffect : public TvxImageFXEffect {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TvxInvertEffect(QObject* owner = nullptr);
};

class TvxMonochromeEffect : public TvxImageFXEffect {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TvxMonochromeEffect(QObject* owner = nullptr);
};

class TvxColorKeyAlphaEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float ColorKey READ ColorKey WRITE SetColorKey)
  Q_PROPERTY(float Tolerance READ Tolerance WRITE SetTolerance)

 public:
  Q_INVOKABLE explicit TvxColorKeyAlphaEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(ColorKey)
  VX_FX_FLOAT(Tolerance)
};

class TvxMaskToAlphaEffect : public TvxImageFXEffect {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TvxMaskToAlphaEffect(QObject* owner = nullptr);
};

class TvxBandedSwirlTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float Strength READ Strength WRITE SetStrength)
  Q_PROPERTY(float Frequency READ Frequency WRITE SetFrequency)

 public:
  Q_INVOKABLE explicit TvxBandedSwirlTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_FLOAT(Strength)
  VX_FX_FLOAT(Frequency)
  VX_FX_POINT(Center)
  VX_FX_BITMAP(Target)
};

class TvxBlindTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float NumberOfBlinds READ NumberOfBlinds WRITE SetNumberOfBlinds)

 public:
  Q_INVOKABLE explicit TvxBlindTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_FLOAT(NumberOfBlinds)
  VX_FX_BITMAP(Target)
};

class TvxBloodTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float RandomSeed READ RandomSeed WRITE SetRandomSeed)

 public:
  Q_INVOKABLE explicit TvxBloodTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_FLOAT(RandomSeed)
  VX_FX_BITMAP(Target)
};

class TvxCircleTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float FuzzyAmount READ FuzzyAmount WRITE SetFuzzyAmount)
  Q_PROPERTY(float Size READ Size WRITE SetSize)

 public:
  Q_INVOKABLE explicit TvxCircleTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_FLOAT(FuzzyAmount)
  VX_FX_FLOAT(Size)
  VX_FX_POINT(Center)
  VX_FX_BITMAP(Target)
};

class TvxMagnifyTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxMagnifyTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_POINT(Center)
  VX_FX_BITMAP(Target)
};

class TvxCrumbleTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float RandomSeed READ RandomSeed WRITE SetRandomSeed)

 public:
  Q_INVOKABLE explicit TvxCrumbleTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_FLOAT(RandomSeed)
  VX_FX_BITMAP(Target)
};

class TvxDisolveTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float RandomSeed READ RandomSeed WRITE SetRandomSeed)

 public:
  Q_INVOKABLE explicit TvxDisolveTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_FLOAT(RandomSeed)
  VX_FX_BITMAP(Target)
};

class TvxDropTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float RandomSeed READ RandomSeed WRITE SetRandomSeed)

 public:
  Q_INVOKABLE explicit TvxDropTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_FLOAT(RandomSeed)
  VX_FX_BITMAP(Target)
};

class TvxFadeTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxFadeTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_BITMAP(Target)
};

class TvxBrightTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxBrightTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_BITMAP(Target)
};

class TvxPixellateTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxPixellateTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_BITMAP(Target)
};

class TvxBlurTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxBlurTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_BITMAP(Target)
};

class TvxWiggleTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxWiggleTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_BITMAP(Target)
};

class TvxShapeTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxShapeTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_BITMAP(Target)
};

class TvxRippleTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxRippleTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_BITMAP(Target)
};

class TvxRotateCrumbleTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float RandomSeed READ RandomSeed WRITE SetRandomSeed)

 public:
  Q_INVOKABLE explicit TvxRotateCrumbleTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_FLOAT(RandomSeed)
  VX_FX_BITMAP(Target)
};

class TvxSaturateTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxSaturateTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_BITMAP(Target)
};

class TvxSlideTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxSlideTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_POINT(SlideAmount)
  VX_FX_BITMAP(Target)
};

class TvxSwirlTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float Strength READ Strength WRITE SetStrength)

 public:
  Q_INVOKABLE explicit TvxSwirlTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_FLOAT(Strength)
  VX_FX_BITMAP(Target)
};

class TvxWaterTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float RandomSeed READ RandomSeed WRITE SetRandomSeed)

 public:
  Q_INVOKABLE explicit TvxWaterTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_FLOAT(RandomSeed)
  VX_FX_BITMAP(Target)
};

class TvxWaveTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)

 public:
  Q_INVOKABLE explicit TvxWaveTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_BITMAP(Target)
};

class TvxLineTransitionEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(float FuzzyAmount READ FuzzyAmount WRITE SetFuzzyAmount)

 public:
  Q_INVOKABLE explicit TvxLineTransitionEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Progress)
  VX_FX_POINT(Origin)
  VX_FX_POINT(Normal)
  VX_FX_POINT(Offset)
  VX_FX_FLOAT(FuzzyAmount)
  VX_FX_BITMAP(Target)
};

class TvxAffineTransformEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Rotation READ Rotation WRITE SetRotation)
  Q_PROPERTY(float Scale READ Scale WRITE SetScale)

 public:
  Q_INVOKABLE explicit TvxAffineTransformEffect(QObject* owner = nullptr);
  VX_FX_POINT(Center)
  VX_FX_FLOAT(Rotation)
  VX_FX_FLOAT(Scale)
};

class TvxPerspectiveTransformEffect : public TvxImageFXEffect {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TvxPerspectiveTransformEffect(QObject* owner = nullptr);
  VX_FX_POINT(TopLeft)
  VX_FX_POINT(TopRight)
  VX_FX_POINT(BottomRight)
  VX_FX_POINT(BottomLeft)
};

class TvxCropEffect : public TvxImageFXEffect {
  Q_OBJECT

 public:
  Q_INVOKABLE explicit TvxCropEffect(QObject* owner = nullptr);
  VX_FX_POINT(LeftTop)
  VX_FX_POINT(RightBottom)
};

class TvxGaussianBlurEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float BlurAmount READ BlurAmount WRITE SetBlurAmount)

 public:
  Q_INVOKABLE explicit TvxGaussianBlurEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(BlurAmount)
};

class TvxBoxBlurEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float BlurAmount READ BlurAmount WRITE SetBlurAmount)

 public:
  Q_INVOKABLE explicit TvxBoxBlurEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(BlurAmount)
};

class TvxDirectionalBlurEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float Angle READ Angle WRITE SetAngle)
  Q_PROPERTY(float BlurAmount READ BlurAmount WRITE SetBlurAmount)

 public:
  Q_INVOKABLE explicit TvxDirectionalBlurEffect(QObject* owner = nullptr);
  VX_FX_FLOAT(Angle)
  VX_FX_FLOAT(BlurAmount)
};

class TvxRadialBlurEffect : public TvxImageFXEffect {
  Q_OBJECT
  Q_PROPERTY(float BlurAmount READ BlurAmount WRITE SetBlurAmount)

 public:
  Q_INVOKABLE explicit TvxRadialBlurEffect(QObject* owner = nullptr);
  VX_FX_POINT(Center)
  VX_FX_FLOAT(BlurAmount)
};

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

// A look made in the viewer, taken off the layer: the values in force turned
// into values for the picture at its own size, the equivalent pixomir-fx
// command, and the render of the full picture on the calling thread.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include "core/fx_core.h"

// --- Sliders of the parameter panel ----------------------------------------

// A slider's travel for a float value and the decimals its number shows.
struct TLookSliderRange {
  float Min = 0;
  float Max = 1;
  int Decimals = 2;
};

TLookSliderRange SliderRangeFor(const TfxValueRec& Rec);
// The slider position of a value: the value kept within the travel.
float SliderPosition(double Value, const TLookSliderRange& Range);
// The value's text as the panel shows it (the value itself, not the clamped position).
QString SliderText(double Value, const TLookSliderRange& Range);

// --- Layer and picture points ------------------------------------------------

// Where the shown bitmap (Shown, its size on the layer's image) is drawn on
// the layer, scaled to the picture's own size Full: a point of the layer maps
// into the full picture and back. A tiled picture counts its first tile.
struct TLookPlacement {
  QRectF OnLayer;  // the bitmap's rectangle in layer pixels
  QSize Full;      // the picture at its own resolution

  QPointF LayerToPicture(QPointF Layer) const;
  QPointF PictureToLayer(QPointF Picture) const;
};

// WrapMode is a TvxImageWrap; Layer the layer's size in pixels.
TLookPlacement PlaceLook(QSize Layer, QSize Shown, QSize Full, int WrapMode);

// --- The look as values and as a command ------------------------------------

struct TLook {
  QString Filter;     // "Swirl"
  QStringList Sets;   // NAME=VALUE, points in pixels of the full picture
  QString TargetPath; // the second picture of a transition; empty when none
};

// The texts of every float, point and colour value in force on Filter, points
// moved from the layer to the picture. Each text reads back to the very number.
QStringList LookSets(TfxFilter& Filter, const TLookPlacement& Placement);

// A word for a POSIX shell: bare when it is safe, otherwise in single quotes.
QString ShellQuote(const QString& Word);
// The pixomir-fx line that writes Output from Input with the same pixels as
// "Salvar imagem com efeito": the CPU device, the source's own profile.
QString LookCommand(const TLook& Look, const QString& Input, const QString& Output);

// Runs Picture through the look on this thread's shader device. Throws
// ECliError with the reason when the filter or a value is refused.
QImage RenderLook(const TLook& Look, QImage Picture, QImage* Target);

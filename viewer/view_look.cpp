/*
 * Turns a look made in the viewer into slider settings, picture-sized values, a shell command and
 * a rendered image. SliderRangeFor, SliderPosition and SliderText size the panel's sliders.
 * PlaceLook records where the shown bitmap sits on the layer, and LookSets uses that to move point
 * values from layer pixels into full-picture pixels. LookCommand quotes each word for a POSIX
 * shell. RenderLook runs the filter on the calling thread.
 */
#include "viewer/view_look.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "platform/scene/vx_control.h"
#include "tools/fx_cli.h"
#include "tools/fx_cli_values.h"

TLookSliderRange SliderRangeFor(const TfxValueRec& Rec) {
  TLookSliderRange r;
  double lo = Rec.Min.AsNumber(), hi = Rec.Max.AsNumber();
  // A non-finite bound, or a maximum not above the minimum, drops the stated range.
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi <= lo) {
    // A value without a usable range still gets a travel around its default.
    const double d = std::isfinite(Rec.Default.AsNumber()) ? Rec.Default.AsNumber() : 0.0;
    // The travel is at least 1 on each side: a default of 5 gives -0..10 and 0 gives -1..1.
    lo = d - std::max(1.0, std::fabs(d));
    hi = d + std::max(1.0, std::fabs(d));
  }
  r.Min = float(lo);
  r.Max = float(hi);
  const double span = hi - lo;
  // Wider travel shows fewer decimals: a span of 10 gives 1 decimal, a span of 2 gives 2, and a
  // span of 0.5 gives 3.
  r.Decimals = span >= 100 ? 0 : span >= 10 ? 1 : span >= 1 ? 2 : 3;
  return r;
}

float SliderPosition(double Value, const TLookSliderRange& Range) {
  // A NaN or infinite value puts the handle at the minimum.
  if (!std::isfinite(Value)) return Range.Min;
  return std::clamp(float(Value), Range.Min, Range.Max);
}

QString SliderText(double Value, const TLookSliderRange& Range) {
  return QString::number(Value, 'f', Range.Decimals);
}

QPointF TLookPlacement::LayerToPicture(QPointF Layer) const {
  // An empty layer rectangle would divide by zero, so the point passes through unchanged.
  if (OnLayer.isEmpty()) return Layer;
  // For OnLayer at (100, 50) sized 400×300 and Full sized 800×600, the layer point (300, 200) maps
  // to (400, 300).
  return QPointF((Layer.x() - OnLayer.left()) * Full.width() / OnLayer.width(),
                 (Layer.y() - OnLayer.top()) * Full.height() / OnLayer.height());
}

QPointF TLookPlacement::PictureToLayer(QPointF Picture) const {
  // Inverse of LayerToPicture, guarded against an empty Full for the same reason.
  if (Full.isEmpty()) return Picture;
  return QPointF(OnLayer.left() + Picture.x() * OnLayer.width() / Full.width(),
                 OnLayer.top() + Picture.y() * OnLayer.height() / Full.height());
}

TLookPlacement PlaceLook(QSize Layer, QSize Shown, QSize Full, int WrapMode) {
  TLookPlacement p;
  p.OnLayer = vxImageRect(TvxImageWrap(WrapMode), Shown.width(), Shown.height(), QSizeF(Layer));
  p.Full = Full;
  return p;
}

namespace {

// Nine significant digits give a float back exactly; seventeen a double.
QString FloatText(float v) { return QString::number(double(v), 'g', 9); }
QString DoubleText(double v) { return QString::number(v, 'g', 17); }

QString ValueText(const TfxValueRec& rec, const TLookPlacement& placement) {
  switch (rec.ValueType) {
    // Float values are written with seventeen digits, so the double returned by AsNumber reads
    // back exactly.
    case feValueFloat: return DoubleText(rec.Value.AsNumber());
    case feValuePoint: {
      const TfxPoint p = DecodePoint(rec.Value);
      const QPointF q = placement.LayerToPicture(QPointF(p.X, p.Y));
      return FloatText(float(q.x())) + "," + FloatText(float(q.y()));
    }
    // Eight hex digits with leading zeros, upper case, after a '#'.
    case feValueColor: return "#" + QString("%1").arg(rec.Value.AsColor(), 8, 16, QChar('0')).toUpper();
    case feValueBitmap: break;
  }
  return {};
}

}  // namespace

QStringList LookSets(TfxFilter& Filter, const TLookPlacement& Placement) {
  QStringList sets;
  for (const TfxValueRec& rec : Filter.Values()) {
    // Bitmap values have no text form, so they produce no NAME=VALUE entry.
    if (rec.ValueType == feValueBitmap) continue;
    sets << QString::fromStdString(rec.Name) + "=" + ValueText(rec, Placement);
  }
  return sets;
}

QString ShellQuote(const QString& Word) {
  static const QRegularExpression safe("^[A-Za-z0-9_@%+=:,./-]+$");
  // An empty word fails this test and becomes '', so it still counts as one argument.
  if (!Word.isEmpty() && safe.match(Word).hasMatch()) return Word;
  QString quoted = Word;
  // Each quote closes the quoted run, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  quoted.replace("'", "'\\''");
  return "'" + quoted + "'";
}

QString LookCommand(const TLook& Look, const QString& Input, const QString& Output) {
  QStringList words{"pixomir-fx", "apply", ShellQuote(Look.Filter), ShellQuote(Input), ShellQuote(Output)};
  for (const QString& set : Look.Sets) words << "--set" << ShellQuote(set);
  if (!Look.TargetPath.isEmpty()) words << "--target" << ShellQuote(Look.TargetPath);
  words << "--device" << "cpu" << "--profile" << "keep";
  return words.join(' ');
}

QImage RenderLook(const TLook& Look, QImage Picture, QImage* Target) {
  // Checks that the filter class exists first, so an unknown name gives an ECliError naming it.
  if (!FindFilterClass(Look.Filter.toStdString()))
    throw ECliError("unknown filter '" + Look.Filter + "'");
  std::unique_ptr<TfxFilter> filter = CreateFilterByName(Look.Filter.toStdString());
  // The picture is converted to premultiplied ARGB32 before it is handed to RunFilter.
  Picture = Picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return RunFilter(*filter, Look.Sets, Picture, Target);
}

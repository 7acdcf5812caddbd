/*
 * Turns command-line texts into filter values. ParseEffectStep splits one chain entry into a name
 * and its NAME=VALUE texts. ApplySets looks each name up among a filter's settable values, parses
 * the text by that value's type (number, point or colour), stores it and reads it back to report
 * clamping. Parse failures are raised as the local EBadValue, which ApplySets rewraps as ECliError
 * naming the shortened text and the value.
 */
#include "tools/fx_cli_values.h"

#include <QRegularExpression>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "tools/fx_cli.h"

namespace {

// Echoed texts longer than this many characters are cut to their first 60 with an ellipsis added;
// shorter ones pass unchanged.
constexpr int kEchoLimit = 60;

// Why a value text was refused; the caller adds which value it was for.
class EBadValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

double ParseNumber(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  // Surrounding spaces are allowed. Text that does not read as a number is refused, and so is a
  // non-finite result such as an infinity, so every value returned is finite.
  if (!ok) throw EBadValue("expected a number");
  if (!std::isfinite(v)) throw EBadValue("expected a finite number");
  return v;
}

// One point coordinate: pixels, or a percentage of Extent. Points are carried
// as 32-bit floats, so larger numbers would turn into infinity.
float ParseCoordinate(const QString& text, int extent) {
  const QString t = text.trimmed();
  const bool percent = t.endsWith('%');
  double v = ParseNumber(percent ? t.chopped(1) : t);
  // A trailing % scales by the picture side: 50% of a width of 640 gives 320, and 150% gives 960.
  // That lies outside the picture and is still accepted.
  if (percent) v = v * extent / 100.0;
  if (std::fabs(v) > FLT_MAX)
    throw EBadValue("each coordinate must lie within -3.4e38..3.4e38");
  return float(v);
}

TfxVariant ParsePoint(const QString& text, QSize picture) {
  const QStringList parts = text.split(',');
  // Exactly one comma is allowed. X goes with the width and Y with the height, so 50%,25% on
  // 800x600 is 400,150.
  if (parts.size() != 2) throw EBadValue("expected a point X,Y in pixels or percentages (50%,50%)");
  return EncodePoint(MakePoint(ParseCoordinate(parts[0], picture.width()),
                               ParseCoordinate(parts[1], picture.height())));
}

TfxVariant ParseColor(const QString& text) {
  static const QRegularExpression hex("^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$");
  static const QRegularExpression prefixed("^0[xX][0-9A-Fa-f]{1,8}$");
  static const QRegularExpression decimal("^[0-9]{1,10}$");
  const QString s = text.trimmed();
  bool ok = false;
  qulonglong v = 0;
  // Each form must match the whole text; text matching none leaves ok false and is refused below.
  // Six hex digits get an opaque alpha, so #336699 becomes 0xFF336699.
  if (hex.match(s).hasMatch()) {
    v = s.mid(1).toULongLong(&ok, 16);
    if (s.size() == 7) v |= 0xFF000000ull;
  } else if (prefixed.match(s).hasMatch()) {
    v = s.mid(2).toULongLong(&ok, 16);
  } else if (decimal.match(s).hasMatch()) {
    v = s.toULongLong(&ok, 10);
  }
  // Ten decimal digits can exceed 32 bits, so 4294967296 parses but is refused here; the 0x form
  // holds at most eight digits and always fits.
  if (!ok || v > 0xFFFFFFFFull) throw EBadValue("expected a colour #AARRGGBB, #RRGGBB or a decimal");
  return TfxVariant(int64_t(v));
}

TfxVariant ParseValue(const TfxValueRec& rec, const QString& text, QSize picture) {
  switch (rec.ValueType) {
    case feValueFloat: return ParseNumber(text);
    case feValuePoint: return ParsePoint(text, picture);
    case feValueColor: return ParseColor(text);
    case feValueBitmap: break;
  }
  // A bitmap value, or any type not listed in the switch, cannot be set as NAME=VALUE and ends
  // here.
  throw EBadValue("expected a picture, given with --target");
}

// The values a person may set: all but the Input and Output pictures.
const TfxValueRec* FindSettable(const TfxFilter& filter, const QString& name) {
  const auto& values = filter.Values();
  // The last two entries of Values are skipped, so a name found only there reads as unknown.
  auto it = std::find_if(values.begin(), values.end() - 2, [&](const TfxValueRec& v) {
    return SameText(v.Name, name.toStdString());
  });
  return it == values.end() - 2 ? nullptr : &*it;
}

QString ClampWarning(TfxFilter& filter, const TfxValueRec& rec, const TfxVariant& asked) {
  if (rec.ValueType != feValueFloat) return {};
  // Only floats are checked, by reading the value back after SetValue. Strength=500 against a
  // 0..100 range that stores 100 yields one warning line.
  const double stored = filter.GetValue(rec.Name).AsNumber();
  if (stored == asked.AsNumber()) return {};
  return QString("warning: %1=%2 is outside %3..%4; stored %5")
      .arg(QString::fromStdString(rec.Name))
      .arg(asked.AsNumber())
      .arg(rec.Min.AsNumber())
      .arg(rec.Max.AsNumber())
      .arg(stored);
}

}  // namespace

QString Shorten(const QString& text) {
  return text.size() <= kEchoLimit ? text : text.left(kEchoLimit) + QString::fromUtf8("…");
}

TEffectStep ParseEffectStep(const QString& text) {
  QStringList parts = text.split(':');
  // The name is everything before the first colon; each later piece is one untrimmed NAME=VALUE
  // text.
  TEffectStep step{parts.takeFirst().trimmed(), parts};
  if (step.Name.isEmpty())
    throw ECliError("invalid effect '" + Shorten(text) + "': expected NAME[:VALUE=X]...", 2);
  return step;
}

QStringList ApplySets(TfxFilter& Filter, const QStringList& Sets, QSize Picture) {
  const QString filterName = QString::fromStdString(Filter.Name());
  QStringList warnings;
  for (const QString& set : Sets) {
    const int eq = set.indexOf('=');
    // eq <= 0 covers both a missing '=' and an empty name such as '=5'. Only the first '=' splits,
    // so 'A=b=c' gives the text 'b=c'.
    if (eq <= 0) throw ECliError("invalid value '" + Shorten(set) + "': expected NAME=VALUE", 2);
    const QString name = set.left(eq), text = set.mid(eq + 1);
    const TfxValueRec* rec = FindSettable(Filter, name);
    if (!rec)
      throw ECliError("filter " + filterName + " has no value '" + Shorten(name) +
                      "' (pixomir-fx describe " + filterName + " lists them)");
    TfxVariant value;
    try {
      value = ParseValue(*rec, text, Picture);
    } catch (const EBadValue& e) {
      throw ECliError("invalid value '" + Shorten(text) + "' for " +
                      QString::fromStdString(rec->Name) + ": " + e.what());
    }
    Filter.SetValue(rec->Name, value);
    const QString warning = ClampWarning(Filter, *rec, value);
    if (!warning.isEmpty()) warnings << warning;
  }
  return warnings;
}

bool TakesTarget(const TfxFilter& Filter) {
  return std::any_of(Filter.Values().begin(), Filter.Values().end(), [](const TfxValueRec& v) {
    return v.ValueType == feValueBitmap && SameText(v.Name, "Target");
  });
}

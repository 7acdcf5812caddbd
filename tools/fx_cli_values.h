// Values from the command line: numbers, points (pixels or percentages of the
// picture) and colours, each checked against its descriptor before it reaches
// a filter.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include "core/fx_core.h"

// One effect of a chain with the NAME=VALUE texts given for it.
struct TEffectStep {
  QString Name;
  QStringList Sets;
};

// "Swirl:Strength=5:Center=50%,50%" -> Swirl with two values.
TEffectStep ParseEffectStep(const QString& text);

// Echoed user text, cut so a huge argument cannot flood the terminal.
QString Shorten(const QString& text);

// Stores each NAME=VALUE on Filter; percentages are of Picture. Throws
// ECliError for an unknown name or an unreadable value. Returns a warning
// line for every value the filter clamped to its range.
QStringList ApplySets(TfxFilter& Filter, const QStringList& Sets, QSize Picture);

// True when the filter takes a second picture (a transition or a blend).
bool TakesTarget(const TfxFilter& Filter);

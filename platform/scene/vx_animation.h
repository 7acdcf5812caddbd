// Float property animations: a named float property (a Q_PROPERTY) of any
// object runs linearly from its value at the moment of the call to a new
// value. The animation runs on after the call returns, driven by the event
// loop's animation clock, and dies with its target.
#pragma once

#include <QObject>

class QAbstractAnimation;

// Starts the animation after `delay` seconds and lets it run `duration`
// seconds. Returns it (it deletes itself when done), or nullptr when the
// target has no writable property of that name.
QAbstractAnimation* AnimateFloat(QObject* target, const char* propertyName, float newValue,
                                 float duration, float delay = 0);

// The same, returning only when the animation has ended (or its target is
// gone); events keep being processed while it waits.
void AnimateFloatWait(QObject* target, const char* propertyName, float newValue, float duration,
                      float delay = 0);

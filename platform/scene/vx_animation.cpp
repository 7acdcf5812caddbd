/*
 * Runs a linear float tween on a named Qt property, found through the target's meta-object,
 * optionally behind a pause in a sequential group. The tween, or the group holding it, is parented
 * to the target and deletes itself when stopped. The waiting variant spins a local event loop
 * until that run ends or is destroyed.
 */
#include "platform/scene/vx_animation.h"

#include <QEventLoop>
#include <QMetaProperty>
#include <QPauseAnimation>
#include <QPointer>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <algorithm>

namespace {
// Writes each step into the named property, as long as the target lives.
class TFloatAnimation : public QVariantAnimation {
 public:
  TFloatAnimation(QObject* target, QMetaProperty property)
      : QVariantAnimation(target), FTarget(target), FProperty(property) {}

 protected:
  void updateCurrentValue(const QVariant& value) override {
    if (FTarget) FProperty.write(FTarget, value.toFloat());
  }

 private:
  QPointer<QObject> FTarget;
  QMetaProperty FProperty;
};
}  // namespace

QAbstractAnimation* AnimateFloat(QObject* target, const char* propertyName, float newValue,
                                 float duration, float delay) {
  if (!target || !propertyName) return nullptr;
  const QMetaObject* mo = target->metaObject();
  const int index = mo->indexOfProperty(propertyName);
  if (index < 0 || !mo->property(index).isWritable()) return nullptr;
  const QMetaProperty property = mo->property(index);

  auto* anim = new TFloatAnimation(target, property);
  // The start is the value now, at the call, even when the run is delayed.
  anim->setStartValue(property.read(target).toFloat());
  anim->setEndValue(newValue);
  // Seconds become rounded milliseconds: 0.25 s gives 250 ms, and a negative duration gives 0.
  anim->setDuration(std::max(0, int(duration * 1000.f + 0.5f)));
  anim->setEasingCurve(QEasingCurve::Linear);
  QAbstractAnimation* run = anim;
  if (delay > 0) {
    // The group takes ownership of the tween; the group is then what runs and what is returned.
    auto* group = new QSequentialAnimationGroup(target);
    group->addPause(int(delay * 1000.f + 0.5f));
    group->addAnimation(anim);
    run = group;
  }
  run->start(QAbstractAnimation::DeleteWhenStopped);
  return run;
}

void AnimateFloatWait(QObject* target, const char* propertyName, float newValue, float duration,
                      float delay) {
  QPointer<QAbstractAnimation> run = AnimateFloat(target, propertyName, newValue, duration, delay);
  if (!run) return;
  QEventLoop loop;
  QObject::connect(run, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
  QObject::connect(run, &QObject::destroyed, &loop, &QEventLoop::quit);
  // A run that has already stopped, or was deleted, sends no further finished signal, so the loop
  // would never quit; it is entered only while the run is running.
  if (run && run->state() == QAbstractAnimation::Running) loop.exec();
}

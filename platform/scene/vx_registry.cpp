/*
 * Keeps a process-wide list of visual object classes, each tagged with a category, and creates
 * instances by class name. Registration skips null classes and names already listed, including
 * repeats within one call. Lookup walks the list and compares names case-insensitively. Creation
 * calls the class's invokable constructor with the owner.
 */
#include "platform/scene/vx_registry.h"

#include <algorithm>

namespace {
// The list is a function-local static, built on its first call, so registration from other static
// initialisers finds it ready.
std::vector<TvxObjectClassEntry>& Entries() {
  static std::vector<TvxObjectClassEntry> entries;
  return entries;
}
}  // namespace

void RegisterVisualObjects(const QString& category, const std::vector<const QMetaObject*>& classes) {
  for (const QMetaObject* cls : classes)
    if (cls && !FindVisualObjectClass(QString::fromLatin1(cls->className())))
      Entries().push_back({category, cls});
}

void UnregisterVisualObjects(const std::vector<const QMetaObject*>& classes) {
  auto& e = Entries();
  e.erase(std::remove_if(e.begin(), e.end(),
                         [&](const TvxObjectClassEntry& x) {
                           return std::find(classes.begin(), classes.end(), x.Class) !=
                                  classes.end();
                         }),
          e.end());
}

const std::vector<TvxObjectClassEntry>& VisualObjectRegistry() { return Entries(); }

const QMetaObject* FindVisualObjectClass(const QString& className) {
  // A class matches whatever the case of the name asked for, so "tvxblureffect" finds
  // TvxBlurEffect.
  for (const TvxObjectClassEntry& e : Entries())
    if (QString::fromLatin1(e.Class->className()).compare(className, Qt::CaseInsensitive) == 0)
      return e.Class;
  return nullptr;
}

QObject* CreateVisualObject(const QString& className, QObject* owner) {
  const QMetaObject* cls = FindVisualObjectClass(className);
  return cls ? cls->newInstance(Q_ARG(QObject*, owner)) : nullptr;
}

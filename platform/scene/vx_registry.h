// The scene's class registry: object classes registered under a category can
// be listed and created by class name (as stored scene descriptions do).
// A class is a QObject with a Q_INVOKABLE constructor taking the owner.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <vector>

struct TvxObjectClassEntry {
  QString Category;
  const QMetaObject* Class;
};

// Registers each class under the category, in order. A class already
// registered keeps its first entry.
void RegisterVisualObjects(const QString& category, const std::vector<const QMetaObject*>& classes);
void UnregisterVisualObjects(const std::vector<const QMetaObject*>& classes);
const std::vector<TvxObjectClassEntry>& VisualObjectRegistry();
const QMetaObject* FindVisualObjectClass(const QString& className);
// A new instance owned by `owner`; nullptr for an unknown class.
QObject* CreateVisualObject(const QString& className, QObject* owner);

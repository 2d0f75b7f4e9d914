#pragma once

#include <QObject>
#include <QTest>

// The part of a window named `name`, found as a user finds it: by what it is, not by a field.
// A missing part fails the test at once rather than as a null pointer later.
template <class T = QWidget>
T *part(const QObject *root, const char *name)
{
    T *found = root->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no part named %s", qPrintable(root->objectName()), name);
    return found;
}

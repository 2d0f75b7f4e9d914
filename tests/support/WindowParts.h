#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTest>
#include <QTimer>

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

// Answers the next question the program asks (a modal message box) with the button that reads
// `button`, once it is up; `question` gets what it asked.
inline void answerNextQuestion(const QString &button, QString *question = nullptr)
{
    QTimer::singleShot(0, [button, question] {
        QMessageBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()), 2000);
        if (question)
            *question = box->text();
        for (QAbstractButton *choice : box->buttons()) {
            if (choice->text() == button)
                choice->click();
        }
    });
}

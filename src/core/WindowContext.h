#pragma once

#include "core/HintKind.h"

#include <QObject>
#include <QString>

// What every page, element and engine needs of the window it works in: the language its texts
// are shown in, the theme it is drawn in, and a place to tell the user something. The window
// owns one; pages and elements follow its signals rather than being walked over; tests make
// their own and listen to the hints.
class WindowContext : public QObject
{
    Q_OBJECT

public:
    explicit WindowContext(int language = 0, QObject *parent = nullptr)
        : QObject(parent)
        , m_language(language)
    {
    }

    // 0 Russian, 1 English: the column of the dictionary texts are taken from.
    int language() const { return m_language; }
    void setLanguage(int language)
    {
        m_language = language;
        Q_EMIT languageChanged(language);
    }
    // Tells everything drawn that the theme's colours changed.
    void restyle() { Q_EMIT themeChanged(); }
    void showHint(HintKind kind, const QString &text) { Q_EMIT hintRequested(kind, text); }

Q_SIGNALS:
    void languageChanged(int language);
    void themeChanged();
    void hintRequested(HintKind kind, const QString &text);

private:
    int m_language;
};

/*
 * Checks that coloured text can be read on the backgrounds of the dark and the light theme. The
 * contrast function is first tested on known pairs, because the other tests rely on it as their
 * measure. They then take text colours through three routes: adjusted by Theme::legible, taken
 * unchanged from the palette, and chosen by Theme::textOn for a coloured background. Each result
 * must reach Theme::MinimumContrast.
 */
#include "protocol/Packet.h"
#include "ui/Theme.h"

#include <QtTest>

// Every colour the pages draw text in, on the background it is drawn on, in both themes.
class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contrastRatio_data();
    void contrastRatio();
    void everyTextReads_data();
    void everyTextReads();
    void paletteTextsRead_data();
    void paletteTextsRead();
    void hintTextReads_data();
    void hintTextReads();
};

void TestTheme::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // Contrast runs from 1 for equal colours to 21 for black and white; swapping the two colours
    // must not change it.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("the same") << QColor(90, 183, 98) << QColor(90, 183, 98) << 1.0;
    QTest::newRow("symmetric") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    // By the WCAG formula pure red has a luminance of 0.2126, so the ratio is 1.05 / 0.2626 =
    // 3.998, which the tolerance of 0.01 accepts as 4.0.
    QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
}

void TestTheme::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(qAbs(Theme::contrast(a, b) - ratio) < 0.01,
             qPrintable(QString::number(Theme::contrast(a, b))));
}

void TestTheme::everyTextReads_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    const QList<std::pair<const char *, QColor>> texts = {
        {"live value", QColor(ElementGreen)}, {"no data", QColor(ElementGrey)},
        {"fault value", QColor(ElementRed)},  {"white value", QColor(ElementWhite)},
        {"silver", QColor(ElementSilver)},    {"unreported setting", QColor(Qt::red)},
        {"tile port", QColor(128, 128, 128)}, {"log: earlier", QColor(128, 128, 128)},
    };
    // A log row gets its colour from Packet::color(), so the states are wrapped in otherwise
    // zeroed packets rather than listed as colours. 255 stands apart from the run 0 to 3 and
    // covers a value outside it.
    QList<Packet> logStates;
    for (const quint8 state : {quint8(0), quint8(1), quint8(2), quint8(3), quint8(255)}) {
        Packet packet{};
        packet.state = state;
        logStates.append(packet);
    }
    // Two themes with two backgrounds each, times 8 fixed colours, 5 log states and the theme's
    // own text, make 56 rows.
    for (const auto &[themeName, set] :
         {std::pair("dark", Theme::dark()), std::pair("light", Theme::light())}) {
        for (const QColor &background : {set.panel, set.background}) {
            // The row name carries theme and background, so a failure tells which combination
            // cannot be read.
            const QString where = QStringLiteral("%1 %2").arg(
                QLatin1String(themeName),
                background == set.panel ? QStringLiteral("panel") : QStringLiteral("window"));
            for (const auto &[name, color] : texts)
                QTest::addRow("%s: %s", qPrintable(where), name) << color << background;
            for (const Packet &packet : std::as_const(logStates))
                QTest::addRow("%s: log row of state %d", qPrintable(where), int(packet.state))
                    << QColor::fromRgb(packet.color()) << background;
            QTest::addRow("%s: theme text", qPrintable(where)) << set.text << background;
        }
    }
}

void TestTheme::everyTextReads()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    // The raw colour may well be too weak on this background; what has to pass is the colour that
    // legible() makes of it. Greys have no hue, so the hue check below skips them.
    const QColor shown = Theme::legible(text, background);
    QVERIFY2(Theme::contrast(shown, background) >= Theme::MinimumContrast,
             qPrintable(QString::number(Theme::contrast(shown, background))));
    // The hue stays (to rounding), so green still means live and red a fault.
    if (text.hslSaturation() > 0 && shown.hslSaturation() > 0)
        QVERIFY(qAbs(shown.hslHue() - text.hslHue()) <= 2);
}

void TestTheme::paletteTextsRead_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    using R = QPalette::ColorRole;
    // Pairs of palette roles that meet on screen. ButtonText appears four times because the
    // button's background changes with its state, while its text colour does not.
    const QList<std::tuple<const char *, R, R>> pairs = {
        {"window text", R::WindowText, R::Window},
        {"edited text", R::Text, R::Base},
        {"button", R::ButtonText, R::Button},
        {"hovered button", R::ButtonText, R::Light},
        {"raised button", R::ButtonText, R::Midlight},
        {"pressed button", R::ButtonText, R::Mid},
        {"placeholder", R::PlaceholderText, R::Base},
        {"placeholder on the window", R::PlaceholderText, R::Window},
        {"link", R::Link, R::Window},
        {"link on a panel", R::Link, R::Base},
        {"selection", R::HighlightedText, R::Highlight},
        {"tooltip", R::ToolTipText, R::ToolTipBase}};
    for (const auto &[themeName, set] :
         {std::pair("dark", Theme::dark()), std::pair("light", Theme::light())}) {
        const QPalette palette = Theme::palette(set);
        for (const auto &[name, text, background] : pairs)
            QTest::addRow("%s: %s", themeName, name)
                << palette.color(text) << palette.color(background);
    }
}

void TestTheme::paletteTextsRead()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    // Palette colours are tested as they are, without Theme::legible, so a theme has to define
    // pairs that already read well.
    QVERIFY2(Theme::contrast(text, background) >= Theme::MinimumContrast,
             qPrintable(QString::number(Theme::contrast(text, background))));
}

void TestTheme::hintTextReads_data()
{
    // Here the colour is the background, not the text.
    QTest::addColumn<QColor>("hint");
    QTest::newRow("error") << QColor(ElementRed);
    QTest::newRow("notice") << QColor(ElementGreen);
    QTest::newRow("information") << QColor(ElementSilver);
}

void TestTheme::hintTextReads()
{
    QFETCH(QColor, hint);
    // textOn() picks the text colour for a hint's background, and its choice must reach the same
    // minimum as the other texts.
    QVERIFY(Theme::contrast(Theme::textOn(hint), hint) >= Theme::MinimumContrast);
}

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"

// Every message key the program can put on the screen has a text in both languages: the keys
// its sources name (every key of the message family "mes_", and whatever literal goes to a
// translation or to a hint by key), the names of the service commands and the captions of the
// monitoring layout.

#include "commands/CommandTable.h"
#include "i18n/Dictionary.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <QXmlStreamReader>

namespace {

struct KeyUse
{
    QString key;
    QString where; // file:line
};

// The last argument of the call whose opening parenthesis is at `open`; empty when the call
// does not close. Brackets and commas inside literals do not count.
QStringView argument(QStringView code, qsizetype open)
{
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"' || c == u'\'') {
            for (++i; i < code.size() && code[i] != c; ++i)
                i += code[i] == u'\\';
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            return code.mid(start, i - start);
        } else if (c == u',' && depth == 1) {
            start = i + 1;
        }
    }
    return {};
}

// The keys an argument names: a literal, or one of two literals picked by a condition, each
// perhaps made a QString. Anything else (a key put together at run time, a text made of a
// translation) names none.
QStringList keysOf(QStringView expression)
{
    static const QString literal = QStringLiteral(
        R"re((?:(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf16)\(\s*)?)re"
        R"re(u?"((?:[^"\\]|\\.)*)"\s*\)?)re");
    static const QRegularExpression keyExpression(QStringLiteral(R"(^\s*(?:[^?"]+\?\s*)?)") +
                                                  literal + QStringLiteral(R"(\s*(?::\s*)") +
                                                  literal + QStringLiteral(R"(\s*)?$)"));
    const QRegularExpressionMatch match = keyExpression.match(expression);
    QStringList keys;
    for (int i = 1; i <= 2; ++i) {
        if (match.capturedLength(i) > 0)
            keys.append(match.captured(i));
    }
    return keys;
}

// The keys a source text names: literals of the message family anywhere; the literal key
// given to a translation (translate, translated, tr), to a hint or notice by key, or to a
// label or button that is captioned by it in whatever language the window speaks.
QStringList keysIn(QStringView code)
{
    static const QRegularExpression message(QStringLiteral(R"re("(mes_\w+)")re"));
    static const QRegularExpression keyCall(
        QStringLiteral(R"(\b(?:translate|translated|tr|hint|notice|captioned)\s*\()"));
    QStringList keys;
    for (const QRegularExpressionMatch &match : message.globalMatch(code))
        keys.append(match.captured(1));
    for (const QRegularExpressionMatch &match : keyCall.globalMatch(code))
        keys.append(keysOf(argument(code, match.capturedEnd() - 1)));
    keys.removeDuplicates();
    keys.sort();
    return keys;
}

// The keys of the program's sources, outside the dictionary itself, with where they are.
QList<KeyUse> sourceKeys()
{
    QList<KeyUse> uses;
    QDirIterator files(QStringLiteral(QUORVEL_SOURCE_DIR),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QStringLiteral("/i18n/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString code = QString::fromUtf8(file.readAll());
        for (const QString &key : keysIn(code)) {
            const int line = int(code.left(code.indexOf(key)).count(u'\n')) + 1;
            uses.append({key, QStringLiteral("%1:%2").arg(QFileInfo(path).fileName()).arg(line)});
        }
    }
    return uses;
}

// The keys of the fixed dictionary and the program's own texts with both their texts present.
QSet<QString> translatedKeys()
{
    QSet<QString> keys;
    const auto add = [&keys](const Translation &row) {
        if (!QStringView(row.ru).trimmed().isEmpty() && !QStringView(row.en).trimmed().isEmpty())
            keys.insert(foldAsciiCase(QStringView(row.key)));
    };
    std::for_each(std::begin(TranslationTable), std::end(TranslationTable), add);
    std::for_each(std::begin(ProgramTexts), std::end(ProgramTexts), add);
    return keys;
}

// Whether the translation finds both texts of `key`: every word of it, as it looks them up,
// is a key with both texts or a number (a pin's "3 _InOut").
bool hasBothTexts(const QString &key)
{
    static const QSet<QString> translated = translatedKeys();
    const QStringList words = key.split(u' ', Qt::SkipEmptyParts);
    return !words.isEmpty() && std::all_of(words.cbegin(), words.cend(), [](const QString &word) {
        bool number = false;
        word.toInt(&number);
        return number || translated.contains(foldAsciiCase(word));
    });
}

} // namespace

class TestMessageKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysOfSourceText_data();
    void keysOfSourceText();
    void sourceKeysHaveBothTexts();
    void commandNamesHaveBothTexts();
    void layoutCaptionsHaveBothTexts();
};

void TestMessageKeys::keysOfSourceText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("translated") << R"(translate(m_language, QStringLiteral("InByteCount")) + ": ")"
                                << QStringList{"InByteCount"};
    QTest::newRow("member translation")
        << R"(r.translated(saved ? QStringLiteral("SR1") : QStringLiteral("SR0")))"
        << QStringList{"SR0", "SR1"};
    QTest::newRow("put together at run time")
        << R"(r.translated(QStringLiteral("MS") + state.front()); tr(u'_' + name))"
        << QStringList();
    QTest::newRow("translated text passed on")
        << R"(showHint(HintKind::Notice, translated(QStringLiteral("mes_copyclipboard")) + QStringLiteral(" \"")))"
        << QStringList{"mes_copyclipboard"};
    QTest::newRow("hint and notice by key")
        << R"(hint(HintKind::Success, "SR1"); Q_EMIT notice(HintKind::Alarm, QStringLiteral("mes_firmwareold"));)"
        << QStringList{"SR1", "mes_firmwareold"};
    QTest::newRow("captions that follow the language")
        << R"(captioned(label(QStringLiteral("Label_NoDevice"), page), context, )"
           R"(QStringLiteral("NoDevice")); captioned(flatButton(QStringLiteral("btn_x"), bar), )"
           R"(context, QStringLiteral("Save")))"
        << QStringList{"NoDevice", "Save"};
    QTest::newRow("text of a hint, a comma in a literal")
        << R"(Q_EMIT hint(HintKind::Notice, translate(m_language, QStringLiteral("mes_notfound")).arg(", ")))"
        << QStringList{"mes_notfound"};
    QTest::newRow("messages in a table")
        << R"(static const char16_t *const errors[] = {u"mes_ERROR_SIZE", u"mes_ERROR_INTERNAL"};)"
        << QStringList{"mes_ERROR_INTERNAL", "mes_ERROR_SIZE"};
    QTest::newRow("plain strings")
        << R"(device->send(">I 7\r\n"); label(QStringLiteral("Caption")))" << QStringList();
}

void TestMessageKeys::keysOfSourceText()
{
    QFETCH(QString, code);
    QTEST(keysIn(code), "keys");
}

void TestMessageKeys::sourceKeysHaveBothTexts()
{
    const QList<KeyUse> uses = sourceKeys();
    // The walk sees the sources: the hub's result messages are among the keys.
    QVERIFY(std::any_of(uses.cbegin(), uses.cend(),
                        [](const KeyUse &use) { return use.key == u"mes_ERROR_SIZE"; }));
    QStringList missing;
    for (const KeyUse &use : uses) {
        if (!hasBothTexts(use.key))
            missing.append(use.key + QStringLiteral(" (") + use.where + u')');
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void TestMessageKeys::commandNamesHaveBothTexts()
{
    const CommandTable table;
    QStringList missing;
    for (const Command &command : table.rows()) {
        if (command.show && !command.ident.isEmpty() && command.nameEn.isEmpty() &&
            !hasBothTexts(command.ident))
            missing.append(command.ident);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void TestMessageKeys::layoutCaptionsHaveBothTexts()
{
    // Sections, items and editors are captioned by the text of their identifier.
    const QStringList captioned = {"section", "item", "integer", "string", "boolean", "list"};
    QFile file(QStringLiteral(":/monitor/layout.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader layout(&file);
    QStringList missing;
    int captions = 0;
    while (!layout.atEnd()) {
        if (layout.readNext() != QXmlStreamReader::StartElement ||
            !captioned.contains(layout.name().toString().toLower()))
            continue;
        const QString ident = layout.attributes().value(QLatin1String("ident")).toString();
        if (ident.isEmpty())
            continue;
        ++captions;
        if (!hasBothTexts(ident))
            missing.append(ident);
    }
    QVERIFY2(!layout.hasError(), qPrintable(layout.errorString()));
    QVERIFY(captions > 100);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestMessageKeys)
#include "tst_messagekeys.moc"

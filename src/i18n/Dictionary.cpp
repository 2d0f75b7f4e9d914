/*
 * Turns keys and mobile codes into the text shown, through hash indexes over keys folded to ASCII
 * lower case. translate() asks the loaded module's rows for the whole key first, then splits the
 * key at its first space and looks each part up in the fixed dictionary, which is built on first
 * use. Country and operator names go through codeRow(), which builds its indexes on first use too.
 * The two key indexes hold views, so the folded key lists they point into must stay unchanged as
 * long as the indexes are used.
 */
#include "i18n/Dictionary.h"

#include <QVarLengthArray>

#include <algorithm>

ModuleTranslations moduleTranslations;

QString foldAsciiCase(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    QChar *out = folded.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *out++ = (u >= u'A' && u <= u'Z') ? QChar(u + 32) : c;
    }
    return folded;
}

namespace {

// A key folded to lower case without allocating: lookups run for every status text shown.
class FoldedKey
{
public:
    explicit FoldedKey(QStringView key)
        : m_chars(key.size())
    {
        for (qsizetype i = 0; i < key.size(); ++i) {
            const char16_t u = key[i].unicode();
            m_chars[i] = (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
        }
    }
    // Valid only while this object lives: a temporary FoldedKey has to be used up in the same
    // expression, as the lookups below do.
    QStringView view() const { return QStringView(m_chars.constData(), m_chars.size()); }

private:
    // Keys of up to 64 characters stay inside the object; longer ones work too but allocate.
    QVarLengthArray<char16_t, 64> m_chars;
};

// The fixed dictionary with its texts ready to hand out.
struct FixedDictionary
{
    QStringList foldedKeys; // the keys the index views
    QHash<QStringView, int> index;
    QStringList ru;
    QStringList en;
};

const FixedDictionary &fixedDictionary()
{
    static const FixedDictionary dictionary = [] {
        FixedDictionary result;
        const auto add = [&result](const Translation &row) {
            result.foldedKeys.append(foldAsciiCase(QStringView(row.key)));
            result.ru.append(QString::fromUtf16(row.ru));
            result.en.append(QString::fromUtf16(row.en));
        };
        std::for_each(std::begin(TranslationTable), std::end(TranslationTable), add);
        // These follow the 313 table rows (0 to 312), so the first program text is row 313 and
        // loses to a table row with the same key.
        std::for_each(std::begin(ProgramTexts), std::end(ProgramTexts), add);
        // From the end, so that the first of two equal keys wins.
        for (qsizetype i = result.foldedKeys.size() - 1; i >= 0; --i)
            result.index.insert(result.foldedKeys[i], int(i));
        return result;
    }();
    return dictionary;
}

// Index of the first row of `table` whose code equals `code` ignoring ASCII letter case, or -1.
template <typename Row, int N>
int codeRow(const Row (&table)[N], const QString &code)
{
    // One index exists for each pair of Row and N, built from the first table passed: a second
    // table of the same row type and length would be answered from the first one's index.
    static const QHash<QString, int> index = [&table] {
        QHash<QString, int> result;
        // From the end, so that the first of two equal codes wins.
        for (int i = N - 1; i >= 0; --i)
            result.insert(foldAsciiCase(QStringView(table[i].code)), i);
        return result;
    }();
    return index.value(foldAsciiCase(code), -1);
}

QString fixedText(int language, QStringView key)
{
    const FixedDictionary &dictionary = fixedDictionary();
    const int row = key.isEmpty() ? -1 : dictionary.index.value(FoldedKey(key).view(), -1);
    if (row < 0)
        return key.toString();
    return language == 0 ? dictionary.ru[row] : dictionary.en[row];
}

} // namespace

void ModuleTranslations::setRows(QList<ModuleTranslation> rows)
{
    m_rows = std::move(rows);
    // The index views the strings in m_foldedKeys, so it is emptied before they are.
    m_index.clear();
    m_foldedKeys.clear();
    for (const ModuleTranslation &row : m_rows)
        m_foldedKeys.append(foldAsciiCase(row.key));
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        // A row with an empty key stays in rows() but cannot be found.
        if (!m_rows[i].key.isEmpty())
            m_index.insert(m_foldedKeys[i], i);
    }
}

const ModuleTranslation *ModuleTranslations::find(QStringView key) const
{
    if (key.isEmpty() || m_index.isEmpty())
        return nullptr;
    const auto it = m_index.constFind(FoldedKey(key).view());
    // The pointer leads into m_rows and holds until the next setRows().
    return it == m_index.cend() ? nullptr : &m_rows[*it];
}

QString translate(int language, const QString &key)
{
    if (language != 0 && language != 1)
        return key;
    if (const ModuleTranslation *row = moduleTranslations.find(key))
        return language == 0 ? row->ru : row->en;

    const qsizetype space = key.indexOf(u' ');
    QStringView first = space < 0 ? QStringView(key) : QStringView(key).left(space);
    const QStringView second = space < 0 ? QStringView() : QStringView(key).mid(space + 1);

    // Declared outside the block because `first` becomes a view of it and is read after the block.
    QString pin;
    // "5 _InOut" looks up "PIN 5." in place of "5", then appends the text of "_InOut". toInt()
    // also accepts "+5", so that sign is ruled out separately; "x _InOut" keeps "x".
    if (second == u"_InOut") {
        bool ok = false;
        const int number = first.toInt(&ok);
        if (ok && number >= 0 && !first.startsWith(u'+')) {
            pin = QStringLiteral("PIN %1.").arg(number);
            first = pin;
        }
    }
    const QString head = fixedText(language, first);
    if (second.isEmpty())
        return head;
    return head + u' ' + fixedText(language, second);
}

QString mobileCountryName(const QString &code, int language)
{
    const int row = codeRow(CountryTable, code);
    if (row < 0)
        return QStringLiteral("#") + code;
    const CountryRow &country = CountryTable[row];
    return QString::fromUtf16(language == 1 ? country.en : country.ru);
}

QString mobileOperatorName(const QString &code)
{
    const int row = codeRow(OperatorTable, code);
    return row < 0 ? QStringLiteral("#") + code : QString::fromUtf16(OperatorTable[row].name);
}

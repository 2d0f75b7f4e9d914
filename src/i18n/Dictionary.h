#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <span>

// A row of the fixed dictionary.
struct Translation
{
    const char16_t *key;
    const char16_t *ru;
    const char16_t *en;
};

// A row of the mobile country table: a three-digit country code and the country name in Russian
// and in English.
struct CountryRow
{
    const char16_t *code;
    const char16_t *ru;
    const char16_t *en;
};

// A row of the mobile operator table.
struct CodeName
{
    const char16_t *code;
    const char16_t *name;
};

inline constexpr int TranslationTableSize = 313;
inline constexpr int CountryTableSize = 235;
inline constexpr int OperatorTableSize = 47;

extern const Translation TranslationTable[TranslationTableSize];
// The program's own messages, for situations the fixed dictionary has no text for. Looked up
// like it, after it.
extern const std::span<const Translation> ProgramTexts;
extern const CountryRow CountryTable[CountryTableSize];
extern const CodeName OperatorTable[OperatorTableSize];

// Texts brought by the loaded settings description; searched before the fixed dictionary.
struct ModuleTranslation
{
    QString key;
    QString ru;
    QString en;
};

class ModuleTranslations
{
public:
    const QList<ModuleTranslation> &rows() const { return m_rows; }
    void setRows(QList<ModuleTranslation> rows);
    // The first row whose key equals `key` ignoring ASCII letter case, or nullptr.
    const ModuleTranslation *find(QStringView key) const;

private:
    QList<ModuleTranslation> m_rows;
    QStringList m_foldedKeys;              // the keys the index views
    QHash<QStringView, qsizetype> m_index; // by key folded to lower case
};

extern ModuleTranslations moduleTranslations;

// Text of `key` in `language` (0 Russian, 1 English); the key itself when nothing matches.
QString translate(int language, const QString &key);
// Country name of a three-digit mobile country code in `language` (1 English, any other value
// Russian), or "#" + code. The first row with the code wins; ASCII letter case is ignored.
QString mobileCountryName(const QString &code, int language);
// Operator name of a five-digit country-and-network code, or "#" + code.
QString mobileOperatorName(const QString &code);

// Lower-cases ASCII letters only, leaving every other character as it is.
QString foldAsciiCase(QStringView text);

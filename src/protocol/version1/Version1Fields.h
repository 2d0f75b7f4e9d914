#pragma once

#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

// The ";"-separated fields of a generation-1 record value, split once.
//
// The first line end is cut out and a zero character ends the value. Spaces do not split. A
// field that begins with a double quote runs to its closing quote, the quotes removed and a
// doubled quote standing for one; text between the closing quote and the next ";" is kept after
// it, and a quote that never closes takes the rest of the value. A ";" at the very end yields a
// last, empty field; an empty value has no fields.
class Version1Fields
{
public:
    explicit Version1Fields(QStringView value);
    Version1Fields(const Version1Fields &) = delete;
    Version1Fields &operator=(const Version1Fields &) = delete;

    qsizetype count() const { return m_fields.size(); }
    // Field `index`, or a null view when `index` is negative or there is no such field; an
    // empty field is an empty view that is not null. Views live as long as this object and the
    // text it was built from.
    QStringView at(qsizetype index) const;
    // The value without its line end: all fields, unsplit.
    QStringView whole() const { return m_whole; }

private:
    void split();
    // Reads the quoted field that starts at `begin`; returns the index of the next ";" or -1.
    qsizetype takeQuoted(qsizetype begin);

    QString m_joined;       // the value with an inner line end cut out
    QStringList m_unquoted; // quoted fields that had to be rewritten
    QStringView m_whole;
    QVarLengthArray<QStringView, 16> m_fields;
};

/*
 * Cuts a record value into fields without copying text where it can. The constructor first removes
 * a line end and anything from a zero character on, then split walks the result and hands fields
 * that begin with a quote to takeQuoted. Fields are views into the caller's text, or into m_joined
 * or m_unquoted where text had to be rebuilt, so both the caller's text and this object must
 * outlive them.
 */
#include "protocol/version1/Version1Fields.h"

#include <string_view>

namespace {

// A plain scan: values are short, and this runs for every line received.
qsizetype indexOf(QStringView text, char16_t c, qsizetype from = 0)
{
    const std::u16string_view chars(text.utf16(), text.size());
    const size_t found = chars.find(c, from);
    return found == std::u16string_view::npos ? -1 : qsizetype(found);
}

qsizetype findLineEnd(QStringView text)
{
    // A carriage return without a line feed after it is ordinary text, so the scan moves on to the
    // next one.
    for (qsizetype cr = indexOf(text, u'\r'); cr >= 0; cr = indexOf(text, u'\r', cr + 1)) {
        if (cr + 1 < text.size() && text[cr + 1] == u'\n')
            return cr;
    }
    return -1;
}

} // namespace

Version1Fields::Version1Fields(QStringView value)
{
    const qsizetype lineEnd = findLineEnd(value);
    if (lineEnd < 0) {
        m_whole = value;
    } else if (lineEnd + 2 == value.size()) {
        m_whole = value.left(lineEnd); // the usual place: nothing to copy
    } else {
        m_joined = value.left(lineEnd) + value.mid(lineEnd + 2);
        m_whole = m_joined;
    }
    // The zero is looked for after the line end is cut out, so one behind the line end counts too:
    // "12", line end, zero becomes "12".
    const qsizetype zero = indexOf(m_whole, u'\0');
    if (zero >= 0)
        m_whole = m_whole.left(zero);
    split();
}

QStringView Version1Fields::at(qsizetype index) const
{
    return index >= 0 && index < m_fields.size() ? m_fields[index] : QStringView();
}

void Version1Fields::split()
{
    qsizetype begin = 0;
    while (begin < m_whole.size()) {
        qsizetype separator;
        if (m_whole[begin] == u'"') {
            separator = takeQuoted(begin);
        } else {
            separator = indexOf(m_whole, u';', begin);
            const qsizetype end = separator < 0 ? m_whole.size() : separator;
            m_fields.append(m_whole.mid(begin, end - begin));
        }
        if (separator < 0)
            return;
        begin = separator + 1;
        // The loop would stop here without adding the last field. "a;" gives "a" and an empty
        // field, and ";" alone gives two empty ones.
        if (begin == m_whole.size())
            m_fields.append(m_whole.mid(begin, 0)); // a ";" at the end opens an empty field
    }
}

// Skips separators inside the quotes and copies only if the text must change. For "a""b"c;d the
// doubled quote puts a" into `rewritten`, then b and the trailing c follow, giving a"bc and the
// index of the ";" before d.
qsizetype Version1Fields::takeQuoted(qsizetype begin)
{
    QString rewritten;
    qsizetype plainFrom = begin + 1; // start of the text not yet copied into `rewritten`
    qsizetype i = begin + 1;
    while (i < m_whole.size()) {
        if (m_whole[i] != u'"') {
            ++i;
        } else if (i + 1 < m_whole.size() && m_whole[i + 1] == u'"') {
            rewritten += m_whole.mid(plainFrom, i + 1 - plainFrom); // keeps one quote
            i += 2;
            plainFrom = i;
        } else {
            break; // the closing quote
        }
    }
    const bool closed = i < m_whole.size();
    const qsizetype separator = closed ? indexOf(m_whole, u';', i + 1) : -1;
    const QStringView trailing =
        closed ? m_whole.mid(i + 1, (separator < 0 ? m_whole.size() : separator) - i - 1)
               : QStringView();
    if (rewritten.isEmpty() && trailing.isEmpty()) {
        m_fields.append(m_whole.mid(begin + 1, i - begin - 1));
    } else {
        rewritten += m_whole.mid(plainFrom, i - plainFrom);
        rewritten += trailing;
        // The view points at the characters of the stored string, not at the string object, so it
        // stays valid when the list grows and moves its elements.
        m_unquoted.append(rewritten);
        m_fields.append(m_unquoted.constLast());
    }
    return separator;
}

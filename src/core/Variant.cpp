#include "core/Variant.h"

#include <QLocale>

namespace {

template <typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

std::optional<double> readReal(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A plain decimal: an optional minus, up to 15 digits, at most one point among them. Read as the
// digits over a power of ten, which both are exact in a double: the quotient is the double
// nearest to the decimal, as a full parse would give.
std::optional<double> readPlainDecimal(QStringView text)
{
    static constexpr double Powers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (text.size() > 17) // a sign, 15 digits and a point at most
        return std::nullopt;
    const bool negative = text.startsWith(u'-');
    qint64 digits = 0;
    int count = 0;
    int decimals = -1;
    for (QChar c : text.mid(negative ? 1 : 0)) {
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || ++count > 15)
            return std::nullopt;
        digits = digits * 10 + (c.unicode() - u'0');
        if (decimals >= 0)
            ++decimals;
    }
    if (count == 0)
        return std::nullopt;
    const double value = double(digits) / Powers[qMax(decimals, 0)];
    return negative ? -value : value;
}

} // namespace

bool Variant::textToNumber(double &number) const
{
    const std::optional<double> read = readPlainDecimal(m_text);
    number = read.value_or(0);
    return read.has_value();
}

std::optional<qint64> Variant::toInteger() const
{
    if (isInteger())
        return m_int;
    if (m_kind == String) {
        bool ok = false;
        const qint64 value = m_text.trimmed().toLongLong(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

QString Variant::toString() const
{
    switch (m_kind) {
    case Empty:
    case Null:
        return QString();
    case String:
        return m_text;
    case Real: {
        QString text = QLocale().toString(m_real, 'g', 15);
        return text.remove(QLocale().groupSeparator());
    }
    default:
        return QString::number(m_int);
    }
}

std::optional<int> Variant::compare(const Variant &a, const Variant &b)
{
    if (a.m_kind == Empty || b.m_kind == Empty)
        return threeWay(a.m_kind != Empty, b.m_kind != Empty);
    if (a.m_kind == Null || b.m_kind == Null)
        return threeWay(a.m_kind != Null, b.m_kind != Null);
    if (a.m_kind == String && b.m_kind == String)
        return threeWay(a.m_text.compare(b.m_text), 0);
    if (a.isInteger() && b.isInteger())
        return threeWay(a.m_int, b.m_int);

    // Mixed kinds: compare as numbers; an integer-valued pair stays exact.
    if ((a.isInteger() || a.m_kind == String) && (b.isInteger() || b.m_kind == String)) {
        const auto x = a.toInteger();
        const auto y = b.toInteger();
        if (x && y)
            return threeWay(*x, *y);
    }
    const auto asReal = [](const Variant &v) -> std::optional<double> {
        if (v.m_kind == Real)
            return v.m_real;
        if (v.isInteger())
            return double(v.m_int);
        return readReal(v.m_text);
    };
    const auto x = asReal(a);
    const auto y = asReal(b);
    if (!x || !y)
        return std::nullopt;
    return threeWay(*x, *y);
}

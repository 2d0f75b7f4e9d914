// Inputs and outputs: keys of three or four characters, "I" or "O", the line type and a one- or
// two-digit number, for example ID3 or IA12.
#include "protocol/DecoderHost.h"
#include "protocol/version1/Version1Record.h"

namespace {

// Line types whose value 0/1 reads as off/on.
bool isSwitchedLine(QChar type)
{
    return QStringView(u"123D").contains(type);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool isVersion1InOutKey(QStringView key)
{
    return (key.size() == 3 || key.size() == 4) && (key[0] == u'I' || key[0] == u'O') &&
           QStringView(u"123ADFIU").contains(key[1]) && isDigit(key[2]) &&
           (key.size() == 3 || isDigit(key[3]));
}

bool decodeVersion1InOut(const Version1Record &r)
{
    const QStringView key = r.key();
    const QChar direction = key[0];
    const QChar type = key[1];
    const QStringView number = key.mid(2);
    const QStringView state = r.field(0);
    if (key.startsWith(u"O10"))
        r.host().setOutput0State(state == u"1"); // output 0 in mode 1 drives the output button

    const QString ident = number + QStringLiteral(" _InOut");
    const QString caption = QStringLiteral("PIN ") + number + QStringLiteral(". ") +
                            r.translated(QStringLiteral("iod_") + direction) + u' ' +
                            r.translated(QStringLiteral("iot_") + type);
    if (r.host().ensureDisplayItem(ident, QStringLiteral("_InputOutput"), caption)) {
        r.host().setItemCaption(ident, caption);
        QString units;
        if (type == u'A')
            units = r.translated(QStringLiteral("UnitsA"));
        else if (type == u'F')
            units = r.translated(QStringLiteral("UnitsF"));
        r.host().setItemUnits(ident, units);
    }

    if (isSwitchedLine(type) && state == u"0")
        r.send(ident, r.translated(QStringLiteral("UnitsOFF")));
    else if (isSwitchedLine(type) && state == u"1")
        r.send(ident, r.translated(QStringLiteral("UnitsON")));
    else
        r.send(ident, r.text(0));
    return true;
}

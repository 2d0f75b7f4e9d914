// Status words, network and software state, device time and movement.
#include "link/Device.h"
#include "protocol/DecoderHost.h"
#include "protocol/DeviceTexts.h"
#include "protocol/version1/Version1.h"
#include "protocol/version1/Version1Record.h"

#include <iterator>

namespace {

// The shift binds tighter than the mask, so this moves the wanted bit to position 0 and then
// isolates it.
bool bit(quint32 word, int bit)
{
    return word >> bit & 1;
}

// Shifts the field down and masks it to `width` bits: first 2 and width 3 turn 20 into 5. The
// width must stay below 32, or the shift of 1u is undefined.
quint32 bitField(quint32 word, int first, int width)
{
    return word >> first & ((1u << width) - 1);
}

// Settings, SIM and PIN states of the DS word for one SIM card.
void sendSimState(const Version1Record &r, quint32 word, int presentBit, int pinBit, int noPinBit,
                  const QString &simIdent, const QString &pinIdent, bool activeWhenBit13)
{
    // Without a card both its items are cleared, so no state of an earlier card stays on show.
    if (!bit(word, presentBit)) {
        r.send(simIdent, Variant());
        r.send(pinIdent, Variant());
        return;
    }
    // Bit 13 marks the second card as the active one.
    const bool active = bit(word, 13) == activeWhenBit13;
    // With bit 13 clear the call that passes false is the active card and the other is merely
    // installed; with the bit set it is the reverse.
    r.send(simIdent,
           r.translated(active ? QStringLiteral("DSactive") : QStringLiteral("DSinstall")));
    // The PIN bit is tested first and clears the item, whatever the no-PIN bit says. With neither
    // bit set the PIN text appears in white.
    if (bit(word, pinBit))
        r.send(pinIdent, Variant());
    else if (bit(word, noPinBit))
        r.send(pinIdent, r.translated(QStringLiteral("DSnopin")));
    else
        r.send(pinIdent, r.translated(QStringLiteral("DSpin")), ElementWhite);
}

// Decodes one word of flags, mostly with a set bit meaning good, so a missing or unreadable field
// reads as 0 and shows faults. Several items, such as _NavigationStatus and _ModemStatus, are also
// sent by decodeDS2, so the record that arrives last decides what is sent last.
bool decodeDS(const Version1Record &r)
{
    // The field is read as a signed number, and the cast keeps its bit pattern: -1 gives a word
    // with all 32 bits set.
    const quint32 w = quint32(r.integer(0));
    const QString error = r.translated(QStringLiteral("Error"));
    const QString ok = QStringLiteral("OK");
    if (bit(w, 0))
        r.send(QStringLiteral("_InternalMemory"), Variant());
    else
        r.send(QStringLiteral("_InternalMemory"), r.translated(QStringLiteral("DSnosettings")),
               ElementRed);
    if (bit(w, 1))
        r.send(QStringLiteral("_ExternalMemory"), Variant());
    else
        r.send(QStringLiteral("_ExternalMemory"), error, ElementRed);

    // Types 213 and 215 have no clock of their own.
    const Device *device = r.device();
    const QString type = device ? device->type() : QString();
    // With no current device or an unknown type the clock state is not sent, since it is unclear
    // whether there is a clock to report.
    if (!type.isEmpty() && type != u"213" && type != u"215") {
        if (bit(w, 2))
            r.send(QStringLiteral("_RealTimeClock"), ok);
        else
            r.send(QStringLiteral("_RealTimeClock"), error, ElementRed);
    }

    const QString modem = QStringLiteral("_ModemStatus");
    // The bits build on each other and the first clear one decides. With only these bits set, 8
    // gives an error, 24 no answer and 56 OK.
    if (!bit(w, 3))
        r.send(modem, r.translated(QStringLiteral("DSnopower")), ElementWhite);
    else if (!bit(w, 4))
        r.send(modem, error, ElementRed);
    else if (!bit(w, 5))
        r.send(modem, r.translated(QStringLiteral("DSnoanswer")), ElementRed);
    else
        r.send(modem, ok);

    // Each card has its own presence, PIN and no-PIN bits, while both calls read the shared bit
    // 13. The last argument says which value of it makes that card active.
    sendSimState(r, w, 6, 7, 8, QStringLiteral("_ModemSIM"), QStringLiteral("_ModemPIN"), false);
    sendSimState(r, w, 16, 17, 18, QStringLiteral("_ModemSIM2"), QStringLiteral("_ModemPIN2"),
                 true);

    if (bit(w, 9) && bit(w, 10))
        r.send(QStringLiteral("_NavigationStatus"), ok);
    else
        r.send(QStringLiteral("_NavigationStatus"), error, ElementRed);
    // Only a clear bit sends anything here; a set bit sends nothing.
    if (!bit(w, 11))
        r.send(QStringLiteral("_AccelerometerStatus"), error, ElementRed);
    return true;
}

// The DS2 word's 2-bit connection state of a server, shown with the server's name.
void sendServerState(const Version1Record &r, quint32 state, int server)
{
    static const QString idents[] = {QStringLiteral("_Server0"), QStringLiteral("_Server1"),
                                     QStringLiteral("_Server2"), QStringLiteral("_Server3"),
                                     QStringLiteral("_Server4")};
    static const QString keys[] = {QStringLiteral("MS_"), QStringLiteral("MS5"),
                                   QStringLiteral("MS6"), QStringLiteral("MS8")};
    // Both arrays are indexed unchecked, so `server` must be 0 to 4 and `state` 0 to 3, which a
    // 2-bit field ensures. The stored server name goes along as the alternate text, so it reflects
    // the MD records decoded so far.
    r.send(idents[server], r.translated(keys[state]), state == 0 ? ElementGrey : ElementGreen,
           r.decoder().serverName(server));
}

// Translation keys of the DS2 fields by value.
const QString OnOff[] = {QStringLiteral("DS2_1_0"), QStringLiteral("DS2_1_1"),
                         QStringLiteral("DS2_1_2"), QStringLiteral("DS2_1_3")};
// Five entries for a 3-bit field, so values 5 to 7 have no text and the index must be checked
// before use.
const QString ModemStates[] = {QStringLiteral("DS2_1_0"), QStringLiteral("DS2_1_1"),
                               QStringLiteral("DS2_2_2"), QStringLiteral("DS2_2_3"),
                               QStringLiteral("DS2_2_4")};
// Eight entries cover each value of a 3-bit field, so no check is needed; removing one would allow
// a read past the end.
const QString SimStates[] = {QStringLiteral("DS2_4_0"), QStringLiteral("DS2_4_1"),
                             QStringLiteral("DS2_4_2"), QStringLiteral("DS2_4_3"),
                             QStringLiteral("DS2_4_4"), QStringLiteral("DS2_4_5"),
                             QStringLiteral("DS2_4_6"), QStringLiteral("DS2_4_7")};
// The position is the DS2 value, not the digit in the key: value 0 selects TM2 and value 1 selects
// TM0.
const QString Readings[] = {QStringLiteral("TM2"), QStringLiteral("TM0"), QStringLiteral("Error"),
                            QStringLiteral("ErrorTest")};

// Unpacks a word of small fields, each used as an index into a table of translation keys. The
// widths and the table sizes must change together.
bool decodeDS2(const Version1Record &r)
{
    const quint32 w = quint32(r.integer(0));

    const quint32 navigation = bitField(w, 0, 2);
    r.send(QStringLiteral("_NavigationStatus"), r.translated(OnOff[navigation]),
           navigation == 2 ? ElementRed : ElementGreen);

    const quint32 modem = bitField(w, 2, 3);
    // A value beyond the table sends nothing, so the modem item gets no new value from this
    // record.
    if (modem < std::size(ModemStates))
        r.send(QStringLiteral("_ModemStatus"), r.translated(ModemStates[modem]));

    // Bit 5 marks the second SIM card as the active one: the active card is green.
    const bool secondActive = bit(w, 5);
    const quint32 sim = bitField(w, 6, 3);
    // State 0 is red whichever card is active; otherwise the colour only tells the active card
    // from the other.
    r.send(QStringLiteral("_ModemSIM"), r.translated(SimStates[sim]),
           sim == 0 ? ElementRed : (secondActive ? ElementGrey : ElementGreen));
    r.send(QStringLiteral("_ModemSIM2"), r.translated(SimStates[bitField(w, 9, 3)]),
           secondActive ? ElementGreen : ElementGrey);

    // Servers 0 to 3 in bits 12-13 to 18-19; server 4 takes the free pair 22-23.
    for (int server = 0; server < 4; ++server)
        sendServerState(r, bitField(w, 12 + 2 * server, 2), server);
    // The loop's formula would give bit 20 for server 4, but bits 20 and 21 hold the readings
    // state sent below.
    sendServerState(r, bitField(w, 22, 2), 4);

    const quint32 movement = bitField(w, 20, 2);
    r.send(QStringLiteral("_ModuleReadings"), r.translated(Readings[movement]),
           movement >= 2 ? ElementRed : ElementGreen);

    if (bit(w, 25))
        r.send(QStringLiteral("_Bluetooth"), r.translated(OnOff[1]));
    else
        r.send(QStringLiteral("_Bluetooth"), r.translated(OnOff[0]), ElementGrey);
    return true;
}

// States 0 to 8 are shown by their translation, 0 and 8 in white to set them apart. Anything else,
// such as "12", is shown as received in red.
bool decodeMS(const Version1Record &r)
{
    const QStringView state = r.field(0);
    const QString ident = QStringLiteral("_ModemNetworkState");
    if (state == u"0" || state == u"8")
        r.send(ident, r.translated(QStringLiteral("MS") + state.front()), ElementWhite);
    else if (state.size() == 1 && state[0] >= u'1' && state[0] <= u'7')
        r.send(ident, r.translated(QStringLiteral("MS") + state.front()));
    else
        r.send(ident, r.text(0), ElementRed);
    return true;
}

// Field 0 is the settings state and field 1 the software state, both with the same codes: 0 is
// normal, 1 to 3 are red, and anything else or a missing field clears the item.
bool decodeDF(const Version1Record &r)
{
    const QString idents[] = {QStringLiteral("_SettingsStatus"), QStringLiteral("_SoftStatus")};
    for (int i = 0; i < 2; ++i) {
        const QStringView state = r.field(i);
        if (state == u"0")
            r.send(idents[i], r.translated(QStringLiteral("DF0")));
        else if (state == u"1" || state == u"2" || state == u"3")
            r.send(idents[i], r.translated(QStringLiteral("DF") + state.front()), ElementRed);
        else
            r.send(idents[i], Variant());
    }
    return true;
}

// A duration as the uptime shows it; the empty value for 0.
Variant durationValue(qint32 seconds)
{
    return seconds == 0 ? Variant() : Variant(uptimeText(quint32(seconds)));
}

// Shows device time and uptime, and also paces the repeated query for the device type with two
// values kept in the decoder between records.
bool decodeTW(const Version1Record &r)
{
    r.send(QStringLiteral("_InternalTtime"), deviceTimeText(quint32(r.integer(0))));
    const qint32 uptime = r.integer(1);
    r.send(QStringLiteral("_Uptime"), durationValue(uptime));

    // Ask for the type again now and then, and soon after the device has restarted.
    Version1 &decoder = r.decoder();
    ++decoder.m_typeQueryCounter;
    // Asks on the 31st record since the last request, or sooner once the uptime passes the
    // threshold. A request at uptime 100 sets 130, so an uptime of 131 asks again. If the uptime
    // starts over, the old threshold is too high and the counter triggers the next request.
    // Comparing in 64 bits keeps a negative uptime from turning into a huge unsigned number.
    if (decoder.m_typeQueryCounter > 30 || qint64(uptime) > qint64(decoder.TypeQueryThreshold)) {
        decoder.m_typeQueryCounter = 0;
        decoder.TypeQueryThreshold = quint32(qint64(uptime) + 30);
        r.host().askDeviceType();
    }
    return true;
}

// Writes the same _ModuleReadings item as decodeDS2. The state digit completes the key, so "2"
// selects TM2; anything outside 0 to 3 clears the item.
bool decodeTM(const Version1Record &r)
{
    const QStringView state = r.field(0);
    if (state.size() == 1 && state[0] >= u'0' && state[0] <= u'3')
        r.send(QStringLiteral("_ModuleReadings"),
               r.translated(QStringLiteral("TM") + state.front()));
    else
        r.send(QStringLiteral("_ModuleReadings"), Variant());
    r.send(QStringLiteral("_RestTime"), durationValue(r.integer(1)));
    return true;
}

bool decodeWS(const Version1Record &r)
{
    const QStringView state = r.field(0);
    // The length is tested first, so an empty field never has its first character read.
    const bool known = state.size() == 1 && state[0] >= u'0' && state[0] <= u'9';
    if (!known) {
        r.send(QStringLiteral("_ModuleWiFi"), Variant());
        return true;
    }
    // Searching and connecting are transitional; the other states are settled.
    const bool transitional = QStringView(u"0357").contains(state[0]);
    // The second field is put in brackets after the state, so "4;Home" gives the WS4 text followed
    // by "[Home]". Without that field the brackets stay empty.
    r.send(QStringLiteral("_ModuleWiFi"),
           QString(r.translated(QStringLiteral("WS") + state.front()) + u'[' + r.field(1) + u']'),
           transitional ? ElementWhite : ElementGreen);
    return true;
}

} // namespace

// DS and DS2 are separate keys with different word layouts, so each needs its own function.
void addVersion1StatusRules(Version1Rules &rules)
{
    rules.insert(version1KeyCode(u"DS"), &decodeDS);
    rules.insert(version1KeyCode(u"DS2"), &decodeDS2);
    rules.insert(version1KeyCode(u"MS"), &decodeMS);
    rules.insert(version1KeyCode(u"DF"), &decodeDF);
    rules.insert(version1KeyCode(u"TW"), &decodeTW);
    rules.insert(version1KeyCode(u"TM"), &decodeTM);
    rules.insert(version1KeyCode(u"WS"), &decodeWS);
}

// CAN bus values: the letter keys and the numbered CAN record.
#include "protocol/version1/Version1Record.h"

namespace {

// How the text of a field becomes the value shown. Text goes on unchanged, while the scaled kinds
// are whole numbers on the wire: 12345 is 123.45 as Hundredths and 1234.5 as Tenths.
enum class CanValue
{
    Text,
    Integer,
    Hundredths,
    Tenths
};

// Ties a key or code to the name its value is sent under and to the way it is read. Several rows
// may share a name, and their values then go to the same place.
struct CanRow
{
    QString ident;
    CanValue kind;
};

// The caller says which field holds the value: 0 for the letter keys, 1 for a CAN record, whose
// field 0 is the code.
void sendCanValue(const Version1Record &r, const CanRow &row, int field)
{
    const QString &ident = row.ident;
    // There is no default, so a compiler can warn when a new kind is added without a case. The
    // divisors are floating point because a whole-number division would lose the fraction.
    switch (row.kind) {
    case CanValue::Text:
        r.send(ident, r.text(field));
        break;
    case CanValue::Integer:
        r.send(ident, r.integer(field));
        break;
    case CanValue::Hundredths:
        r.send(ident, r.integer(field) / 100.0);
        break;
    case CanValue::Tenths:
        r.send(ident, r.integer(field) / 10.0);
        break;
    }
}

// Serves both the registration at the end and the lookup in decodeCanLetter(), so a row added here
// needs no other change. The table is built on the first call, which makes it independent of the
// order in which static objects are set up.
const QHash<QString, CanRow> &letterRows()
{
    static const QHash<QString, CanRow> rows = {
        {QStringLiteral("CA"), {QStringLiteral("_CanEngineTime"), CanValue::Hundredths}},
        {QStringLiteral("CB"), {QStringLiteral("_CanEngineTime"), CanValue::Hundredths}},
        {QStringLiteral("CC"), {QStringLiteral("_CanMileage"), CanValue::Hundredths}},
        {QStringLiteral("CD"), {QStringLiteral("_CanMileage"), CanValue::Hundredths}},
        {QStringLiteral("CE"), {QStringLiteral("_CanFuelConsumption"), CanValue::Tenths}},
        {QStringLiteral("CF"), {QStringLiteral("_CanFuelConsumption"), CanValue::Tenths}},
        {QStringLiteral("CG"), {QStringLiteral("_CanFuelPercent"), CanValue::Tenths}},
        {QStringLiteral("CH"), {QStringLiteral("_CanEngineRPM"), CanValue::Integer}},
        {QStringLiteral("CI"), {QStringLiteral("_CanEngineTemperature"), CanValue::Integer}},
        {QStringLiteral("CJ"), {QStringLiteral("_CanSpeed"), CanValue::Integer}},
        {QStringLiteral("CK"), {QStringLiteral("_CanAxle1"), CanValue::Integer}},
        {QStringLiteral("CL"), {QStringLiteral("_CanAxle2"), CanValue::Integer}},
        {QStringLiteral("CM"), {QStringLiteral("_CanAxle3"), CanValue::Integer}},
        {QStringLiteral("CN"), {QStringLiteral("_CanAxle4"), CanValue::Integer}},
        {QStringLiteral("CO"), {QStringLiteral("_CanAxle5"), CanValue::Integer}},
        {QStringLiteral("CP"), {QStringLiteral("_CanCrash"), CanValue::Text}},
        {QStringLiteral("CQ"), {QStringLiteral("_CanFuelInstant"), CanValue::Tenths}},
        {QStringLiteral("CR"), {QStringLiteral("_CanFuelReserve"), CanValue::Tenths}},
        {QStringLiteral("CS"), {QStringLiteral("_CanSecurity"), CanValue::Integer}},
        {QStringLiteral("CU"), {QStringLiteral("_CanAdBluePercent"), CanValue::Text}},
        {QStringLiteral("CV"), {QStringLiteral("_CanProgram"), CanValue::Text}},
        {QStringLiteral("CANINFO"), {QStringLiteral("_CanProgram"), CanValue::Text}}};
    return rows;
}

bool decodeCanLetter(const Version1Record &r)
{
    // One function serves all the letter keys and finds its row by the key of the record: CG with
    // 455 sends 45.5 as _CanFuelPercent. A key outside the table would give a default row with an
    // empty name, so this must be registered only for keys from letterRows().
    sendCanValue(r, letterRows().value(r.key().toString()), 0);
    return true;
}

// CAN: code; value. Codes without a row are taken and show nothing.
bool decodeCAN(const Version1Record &r)
{
    // Built once, on the first CAN record, by a lambda, because the loop has to add rows before
    // the table becomes const. Codes are compared as text, so "050" does not match "50".
    static const QHash<QString, CanRow> rows = [] {
        QHash<QString, CanRow> all = {
            {QStringLiteral("50"), {QStringLiteral("_CanProgram"), CanValue::Text}},
            {QStringLiteral("51"), {QStringLiteral("_CanSecurity"), CanValue::Integer}},
            {QStringLiteral("52"), {QStringLiteral("_CanEngineTime"), CanValue::Hundredths}},
            {QStringLiteral("53"), {QStringLiteral("_CanMileage"), CanValue::Hundredths}},
            {QStringLiteral("54"), {QStringLiteral("_CanFuelConsumption"), CanValue::Tenths}},
            {QStringLiteral("55"), {QStringLiteral("_CanFuelPercent"), CanValue::Tenths}},
            {QStringLiteral("56"), {QStringLiteral("_CanFuelReserve"), CanValue::Tenths}},
            {QStringLiteral("57"), {QStringLiteral("_CanEngineRPM"), CanValue::Integer}},
            {QStringLiteral("58"), {QStringLiteral("_CanEngineTemperature"), CanValue::Integer}},
            {QStringLiteral("59"), {QStringLiteral("_CanSpeed"), CanValue::Integer}},
            {QStringLiteral("60"), {QStringLiteral("_CanAxle1"), CanValue::Integer}},
            {QStringLiteral("61"), {QStringLiteral("_CanAxle2"), CanValue::Integer}},
            {QStringLiteral("62"), {QStringLiteral("_CanAxle3"), CanValue::Integer}},
            {QStringLiteral("63"), {QStringLiteral("_CanAxle4"), CanValue::Integer}},
            {QStringLiteral("64"), {QStringLiteral("_CanAxle5"), CanValue::Integer}},
            {QStringLiteral("65"), {QStringLiteral("_CanCrash"), CanValue::Text}},
            {QStringLiteral("67"), {QStringLiteral("_CanAdBluePercent"), CanValue::Text}},
            {QStringLiteral("68"), {QStringLiteral("_CanAdBlueLitr"), CanValue::Text}}};
        // Adds the codes 210 to 219, each under a name made from its own number, such as
        // _CanPar210.
        for (int code = 210; code < 220; ++code)
            all.insert(QString::number(code),
                       {QStringLiteral("_CanPar") + QString::number(code), CanValue::Text});
        return all;
    }();
    // constFind() tells a missing code from a found one, where value() would give a default row
    // and send it under an empty name. Code 57 with 1800 sends 1800 as _CanEngineRPM; code 66 has
    // no row and sends nothing.
    const auto row = rows.constFind(r.field(0).toString());
    if (row != rows.cend())
        sendCanValue(r, *row, 1);
    // True also for a code without a row, so decodeVersion1() marks the line as recognised.
    return true;
}

} // namespace

void addVersion1CanRules(Version1Rules &rules)
{
    // Each key of the table gets the same function, which tells them apart by the record's key.
    for (auto row = letterRows().cbegin(); row != letterRows().cend(); ++row)
        rules.insert(version1KeyCode(row.key()), &decodeCanLetter);
    // CAN is registered by itself because its code stands in the value, not in the key. CANINFO is
    // a different key and comes from the table above.
    rules.insert(version1KeyCode(u"CAN"), &decodeCAN);
}

// CAN bus values: the letter keys and the numbered CAN record.
#include "protocol/version1/Version1Record.h"

namespace {

enum class CanValue
{
    Text,
    Integer,
    Hundredths,
    Tenths
};

struct CanRow
{
    const char16_t *ident;
    CanValue kind;
};

void sendCanValue(const Version1Record &r, const CanRow &row, int field)
{
    const QString ident = QString::fromUtf16(row.ident);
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

const QHash<QString, CanRow> &letterRows()
{
    static const QHash<QString, CanRow> rows = {
        {QStringLiteral("CA"), {u"_CanEngineTime", CanValue::Hundredths}},
        {QStringLiteral("CB"), {u"_CanEngineTime", CanValue::Hundredths}},
        {QStringLiteral("CC"), {u"_CanMileage", CanValue::Hundredths}},
        {QStringLiteral("CD"), {u"_CanMileage", CanValue::Hundredths}},
        {QStringLiteral("CE"), {u"_CanFuelConsumption", CanValue::Tenths}},
        {QStringLiteral("CF"), {u"_CanFuelConsumption", CanValue::Tenths}},
        {QStringLiteral("CG"), {u"_CanFuelPercent", CanValue::Tenths}},
        {QStringLiteral("CH"), {u"_CanEngineRPM", CanValue::Integer}},
        {QStringLiteral("CI"), {u"_CanEngineTemperature", CanValue::Integer}},
        {QStringLiteral("CJ"), {u"_CanSpeed", CanValue::Integer}},
        {QStringLiteral("CK"), {u"_CanAxle1", CanValue::Integer}},
        {QStringLiteral("CL"), {u"_CanAxle2", CanValue::Integer}},
        {QStringLiteral("CM"), {u"_CanAxle3", CanValue::Integer}},
        {QStringLiteral("CN"), {u"_CanAxle4", CanValue::Integer}},
        {QStringLiteral("CO"), {u"_CanAxle5", CanValue::Integer}},
        {QStringLiteral("CP"), {u"_CanCrash", CanValue::Text}},
        {QStringLiteral("CQ"), {u"_CanFuelInstant", CanValue::Tenths}},
        {QStringLiteral("CR"), {u"_CanFuelReserve", CanValue::Tenths}},
        {QStringLiteral("CS"), {u"_CanSecurity", CanValue::Integer}},
        {QStringLiteral("CU"), {u"_CanAdBluePercent", CanValue::Text}},
        {QStringLiteral("CV"), {u"_CanProgram", CanValue::Text}},
        {QStringLiteral("CANINFO"), {u"_CanProgram", CanValue::Text}}};
    return rows;
}

bool decodeCanLetter(const Version1Record &r)
{
    sendCanValue(r, letterRows().value(r.key().toString()), 0);
    return true;
}

// CAN: code; value. Codes without a row are taken and show nothing.
bool decodeCAN(const Version1Record &r)
{
    static const QHash<QString, CanRow> rows = [] {
        QHash<QString, CanRow> all = {
            {QStringLiteral("50"), {u"_CanProgram", CanValue::Text}},
            {QStringLiteral("51"), {u"_CanSecurity", CanValue::Integer}},
            {QStringLiteral("52"), {u"_CanEngineTime", CanValue::Hundredths}},
            {QStringLiteral("53"), {u"_CanMileage", CanValue::Hundredths}},
            {QStringLiteral("54"), {u"_CanFuelConsumption", CanValue::Tenths}},
            {QStringLiteral("55"), {u"_CanFuelPercent", CanValue::Tenths}},
            {QStringLiteral("56"), {u"_CanFuelReserve", CanValue::Tenths}},
            {QStringLiteral("57"), {u"_CanEngineRPM", CanValue::Integer}},
            {QStringLiteral("58"), {u"_CanEngineTemperature", CanValue::Integer}},
            {QStringLiteral("59"), {u"_CanSpeed", CanValue::Integer}},
            {QStringLiteral("60"), {u"_CanAxle1", CanValue::Integer}},
            {QStringLiteral("61"), {u"_CanAxle2", CanValue::Integer}},
            {QStringLiteral("62"), {u"_CanAxle3", CanValue::Integer}},
            {QStringLiteral("63"), {u"_CanAxle4", CanValue::Integer}},
            {QStringLiteral("64"), {u"_CanAxle5", CanValue::Integer}},
            {QStringLiteral("65"), {u"_CanCrash", CanValue::Text}},
            {QStringLiteral("67"), {u"_CanAdBluePercent", CanValue::Text}},
            {QStringLiteral("68"), {u"_CanAdBlueLitr", CanValue::Text}}};
        static const char16_t *const parameters[] = {
            u"_CanPar210", u"_CanPar211", u"_CanPar212", u"_CanPar213", u"_CanPar214",
            u"_CanPar215", u"_CanPar216", u"_CanPar217", u"_CanPar218", u"_CanPar219"};
        for (int i = 0; i < 10; ++i)
            all.insert(QString::number(210 + i), {parameters[i], CanValue::Text});
        return all;
    }();
    const auto row = rows.constFind(r.field(0).toString());
    if (row != rows.cend())
        sendCanValue(r, *row, 1);
    return true;
}

} // namespace

void addVersion1CanRules(Version1Rules &rules)
{
    for (auto row = letterRows().cbegin(); row != letterRows().cend(); ++row)
        rules.insert(version1KeyCode(row.key()), &decodeCanLetter);
    rules.insert(version1KeyCode(u"CAN"), &decodeCAN);
}

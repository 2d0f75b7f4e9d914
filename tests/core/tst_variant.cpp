/*
 * Checks a value type that can be empty, null, an integer of several widths, a real or a string,
 * in three respects: its text, its order against another value and its reading as a number. Each
 * respect has a data method with the cases and a test that runs once per case. Comparison and
 * number reading can both fail, so the tables carry a flag for that beside the expected result.
 */
#include "core/Variant.h"

#include <QtTest>

// Lets a Variant be stored in a QtTest data column and fetched again.
Q_DECLARE_METATYPE(Variant)

class TestVariant : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale for the run, so the user's regional settings can't change the
    // decimal point.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void text_data();
    void text();
    void compare_data();
    void compare();
    void number_data();
    void number();
};

void TestVariant::text_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << Variant() << "";
    QTest::newRow("null") << Variant::null() << "";
    // Must not pass through a signed 32-bit integer, which would print -1.
    QTest::newRow("uint32 max") << Variant(quint32(4294967295u)) << "4294967295";
    QTest::newRow("int8") << Variant(qint8(-128)) << "-128";
    QTest::newRow("int64") << Variant(qint64(-9000000000)) << "-9000000000";
    QTest::newRow("real") << Variant(987.65) << "987.65";
    QTest::newRow("real, integral") << Variant(12.0) << "12";
    // The sum is stored as slightly more than 0.3; at 15 significant digits the excess disappears.
    QTest::newRow("real, 15 digits") << Variant(0.1 + 0.2) << "0.3";
    QTest::newRow("real, large") << Variant(12345678.9) << "12345678.9";
    QTest::newRow("string") << Variant(QStringLiteral("TAG12 [-71 dBm]")) << "TAG12 [-71 dBm]";
}

void TestVariant::text()
{
    QFETCH(Variant, value);
    QFETCH(QString, text);
    QCOMPARE(value.toString(), text);
}

void TestVariant::compare_data()
{
    QTest::addColumn<Variant>("a");
    QTest::addColumn<Variant>("b");
    QTest::addColumn<bool>("comparable");
    QTest::addColumn<int>("order");
    QTest::newRow("integers across kinds") << Variant(quint8(2)) << Variant(qint64(2)) << true << 0;
    QTest::newRow("signed below unsigned")
        << Variant(qint32(-1)) << Variant(quint32(1)) << true << -1;
    // Both have the same 32 bits, so the comparison has to go by value rather than by bit pattern.
    QTest::newRow("uint32 above int32")
        << Variant(quint32(4294967295u)) << Variant(qint32(-1)) << true << 1;
    QTest::newRow("string against integer")
        << Variant(QStringLiteral("300")) << Variant(300) << true << 0;
    // Text that isn't a number has no order against an integer, so no result comes back.
    QTest::newRow("string spelling no number")
        << Variant(QStringLiteral("abc")) << Variant(1) << false << 0;
    QTest::newRow("empty equals empty") << Variant() << Variant() << true << 0;
    // Empty ranks below any value in these cases, even a negative number or an empty string.
    QTest::newRow("empty below integer") << Variant() << Variant(qint32(-5)) << true << -1;
    QTest::newRow("empty below string") << Variant() << Variant(QString()) << true << -1;
    QTest::newRow("strings") << Variant(QStringLiteral("a")) << Variant(QStringLiteral("b")) << true
                             << -1;
    QTest::newRow("real against integer") << Variant(2.5) << Variant(2) << true << 1;
}

void TestVariant::compare()
{
    QFETCH(Variant, a);
    QFETCH(Variant, b);
    QFETCH(bool, comparable);
    QFETCH(int, order);
    const auto result = Variant::compare(a, b);
    QCOMPARE(result.has_value(), comparable);
    if (comparable) {
        QCOMPARE(*result, order);
        // Swapping the sides must flip the sign, so each row tests both directions.
        QCOMPARE(*Variant::compare(b, a), -order);
    }
    // Values that can't be compared are never the same.
    QCOMPARE(a.sameAs(b), comparable && order == 0);
}

void TestVariant::number_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("number");
    QTest::newRow("integer") << Variant(qint16(-300)) << true << -300.0;
    QTest::newRow("real") << Variant(12.25) << true << 12.25;
    QTest::newRow("decimal text, same double as a full parse")
        << Variant(QStringLiteral("-12.3")) << true << QStringLiteral("-12.3").toDouble();
    QTest::newRow("text with a trailing point") << Variant(QStringLiteral("7.")) << true << 7.0;
    // Eight digits before the point and seven after make 15; the point isn't counted.
    QTest::newRow("15 digits") << Variant(QStringLiteral("12345678.1234567")) << true
                               << 12345678.1234567;
    // One digit over the limit is refused, although the text is a valid number.
    QTest::newRow("16 digits") << Variant(QStringLiteral("1234567890123456")) << false << 0.0;
    QTest::newRow("two points") << Variant(QStringLiteral("1.2.3")) << false << 0.0;
    QTest::newRow("units") << Variant(QStringLiteral("12 V")) << false << 0.0;
    // A sign needs at least one digit after it.
    QTest::newRow("a lone minus") << Variant(QStringLiteral("-")) << false << 0.0;
    QTest::newRow("empty text") << Variant(QString()) << false << 0.0;
    QTest::newRow("empty") << Variant() << false << 0.0;
    QTest::newRow("null") << Variant::null() << false << 0.0;
}

void TestVariant::number()
{
    QFETCH(Variant, value);
    QFETCH(bool, numeric);
    QFETCH(double, number);
    double read = -1;
    QCOMPARE(value.toNumber(read), numeric);
    // After a refusal the content of read isn't checked, so callers can't rely on it from this
    // test.
    if (numeric)
        QCOMPARE(read, number);
}

QTEST_GUILESS_MAIN(TestVariant)
#include "tst_variant.moc"

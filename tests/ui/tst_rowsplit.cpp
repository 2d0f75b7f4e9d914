/*
 * Checks how a row's width is shared between a caption and its value, with a gap of 12 between
 * them. Each data row gives the width, the two wanted widths and the expected caption width, value
 * position and value width. The test body compares the result, then checks bounds that hold in
 * every case.
 */
#include "ui/RowSplit.h"

#include <QtTest>

Q_DECLARE_METATYPE(RowSplit)

class TestRowSplit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
};

void TestRowSplit::split_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("caption");
    QTest::addColumn<int>("value");
    QTest::addColumn<RowSplit>("expected");
    QTest::newRow("both halves hold theirs") << 200 << 60 << 80 << RowSplit{60, 100, 80};
    QTest::newRow("a long caption, the value after it")
        << 200 << 120 << 50 << RowSplit{120, 132, 50};
    QTest::newRow("a long value, flush right") << 200 << 40 << 130 << RowSplit{40, 70, 130};
    QTest::newRow("exactly full") << 200 << 100 << 88 << RowSplit{100, 112, 88};
    // The gap leaves 200 - 12 = 188; two fifths of that is 75, so the caption gets 113 and the
    // value starts at 125.
    QTest::newRow("too little: the value gives way first")
        << 200 << 120 << 150 << RowSplit{113, 125, 75};
    QTest::newRow("much too little: the value keeps two fifths, the caption is cut")
        << 150 << 140 << 100 << RowSplit{83, 95, 55};
    // Two fifths of 60 - 12 = 48 would be 19, below the minimum of 32, so the caption is left with
    // 16.
    QTest::newRow("a narrow row: the value keeps its minimum")
        << 60 << 100 << 100 << RowSplit{16, 28, 32};
    QTest::newRow("a short value keeps its width") << 100 << 120 << 20 << RowSplit{68, 80, 20};
    // The row is narrower than the gap, so both parts are empty; the check below allows a caption
    // of 0 for this case.
    QTest::newRow("no room at all") << 10 << 50 << 50 << RowSplit{0, 10, 0};
}

void TestRowSplit::split()
{
    QFETCH(int, width);
    QFETCH(int, caption);
    QFETCH(int, value);
    QFETCH(RowSplit, expected);
    const RowSplit split = splitRow(width, caption, value);
    QCOMPARE(split, expected);
    // Whatever the case, the row's parts never overlap nor leave it.
    QVERIFY(split.captionWidth + 12 <= split.valueLeft || split.captionWidth == 0);
    QVERIFY(split.valueLeft + split.valueWidth <= width);
}

QTEST_GUILESS_MAIN(TestRowSplit)
#include "tst_rowsplit.moc"

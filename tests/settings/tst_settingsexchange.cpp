/*
 * Checks what is sent to a terminal when settings are written, and what the user may do meanwhile.
 * Settings go out as a text command around a Base64 image, while the hub's pairings and
 * calibrations become binary frames that are compared byte by byte. Hub slots pass through
 * hubWrite(), which returns either frames or an error key with a slot, so one bad changed slot
 * stops them all. The remaining tests cover the rights that follow from the locks and the choice
 * of the error to show.
 */
#include "core/Common.h"
#include "settings/SettingsErrors.h"
#include "settings/SettingsExchange.h"

#include <QtTest>

using namespace SettingsExchange;

// Lets Qt Test keep a Variant in a data column and fetch it again; the refusal rows below need
// this for the sensor type.
Q_DECLARE_METATYPE(Variant)

namespace {

using Masters = std::array<std::optional<HubMaster>, HubSlots>;
using Sensors = std::array<std::optional<HubSensor>, HubSlots>;

// The five values keep the order in which the frame carries them. Only the flag decides whether
// the slot is sent.
HubSensor sensor(qint64 depth, qint64 top, qint64 bottom, qint64 full, qint64 empty, bool changed)
{
    return {{Variant(depth), Variant(top), Variant(bottom), Variant(full), Variant(empty)},
            changed};
}

// The address is text as the user typed it, and an empty type means that none was chosen.
HubMaster master(const QString &address, qint64 network, const Variant &type, bool changed)
{
    return {address, Variant(network), type, changed};
}

} // namespace

class TestSettingsExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeCommand();
    void onlyTheChangedSensorGoesOut();
    void pairingFrame_data();
    void pairingFrame();
    void hubWriteRefusals_data();
    void hubWriteRefusals();
    void access_data();
    void access();
    void errorShownIsTheLastThenTheLowest();
};

void TestSettingsExchange::writeCommand()
{
    // The type decides the form of the command. Type "1" leaves the second argument out, while
    // type "206" puts it in front of *CONF*. Both end with CR LF. The payload is the Base64 form
    // of an image without records.
    QCOMPARE(SettingsExchange::writeCommand(QStringLiteral("1"), QStringLiteral("470913"),
                                            QStringLiteral("AAD//w==")),
             QByteArray("settings set AAD//w==\r\n"));
    QCOMPARE(SettingsExchange::writeCommand(QStringLiteral("206"), QStringLiteral("470913"),
                                            QStringLiteral("AAD//w==")),
             QByteArray("470913*CONF*AAD//w==\r\n"));
}

void TestSettingsExchange::onlyTheChangedSensorGoesOut()
{
    // Sensor 2's bottom level went from 100 to 200: one frame with all five of its values.
    Sensors sensors;
    sensors[0] = sensor(8, 4095, 100, 3905, 118, false);
    sensors[1] = sensor(8, 4000, 200, 70000, 5, true);
    sensors[2] = sensor(8, 4095, 0, 0, 0, false);
    const HubWrite write = hubWrite(Masters{}, sensors);
    QVERIFY(write.errorKey.isEmpty());
    QCOMPARE(write.frames.size(), 1);
    // The fourth byte is the slot counted from zero, so the second sensor is 01. The values follow
    // with the low byte first: 8 is 08, 4000 is A00F, 200 is C800, 70000 is 70110100 and 5 is
    // 05000000. Depth takes one byte, top and bottom two each, full and empty four each.
    const QByteArray body = QByteArray::fromHex("3110B501"
                                                "08"
                                                "A00F"
                                                "C800"
                                                "70110100"
                                                "05000000") +
                            QByteArray(19, '\0');
    QCOMPARE(write.frames[0], appendCrc8(body));
    // 4 bytes of head, 13 of values and 19 zeros make 36, and the CRC adds one.
    QCOMPARE(write.frames[0].size(), 37);
}

void TestSettingsExchange::pairingFrame_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("onAir");
    // The address goes on air in reverse byte order, so 06 05 04 03 02 01 leaves as 01 to 06.
    QTest::newRow("as shown") << "06 05 04 03 02 01" << QByteArray::fromHex("010203040506");
    QTest::newRow("no spaces, lower case") << "a1b2c3d4e5f6" << QByteArray::fromHex("f6e5d4c3b2a1");
    // Fewer than six bytes are padded with zeros before the reversal: the zeros end up first.
    QTest::newRow("short") << "0A 0B"
                           << QByteArray::fromHex("00000000"
                                                  "0B0A");
    // The surplus byte 07 is cut before the reversal. Cutting afterwards would have kept 07 and
    // lost 01.
    QTest::newRow("longer: its first six")
        << "01 02 03 04 05 06 07" << QByteArray::fromHex("060504030201");
}

void TestSettingsExchange::pairingFrame()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, onAir);
    Masters masters;
    // 0x1FF needs nine bits, so the frame shows whether the network address is reduced to FF. The
    // type 4 follows it as 04.
    masters[2] = master(address, 0x1FF, Variant(qint32(4)), true);
    Sensors sensors;
    sensors[2] = sensor(1, 2, 3, 4, 5, true);
    const HubWrite write = hubWrite(masters, sensors);
    QCOMPARE(write.frames.size(), 2);
    // Pairings go before calibrations; the network address keeps its low 8 bits.
    QCOMPARE(write.frames[0], appendCrc8(QByteArray::fromHex("3110B202") + onAir +
                                         QByteArray::fromHex("FF04") + QByteArray(8, '\0')));
    // The head is enough here to prove the order and the slot; the values of a calibration frame
    // are checked in onlyTheChangedSensorGoesOut().
    QCOMPARE(write.frames[1].left(4), QByteArray::fromHex("3110B502"));
}

void TestSettingsExchange::hubWriteRefusals_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Variant>("type");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("error");

    QTest::newRow("address not hexadecimal")
        << "06 05 04 03 02 0G" << Variant(qint32(1)) << true << "mes_hubaddress";
    // The last letter is Cyrillic. Only the hexadecimal digits themselves may pass, not any
    // character that counts as a letter.
    QTest::newRow("address in another script")
        << "06 05 04 03 02 0Б" << Variant(qint32(1)) << true << "mes_hubaddress";
    QTest::newRow("no sensor type chosen")
        << "06 05 04 03 02 01" << Variant() << true << "mes_hubsensortype";
    QTest::newRow("nothing changed") << "06 05 04 03 02 01" << Variant(qint32(1)) << false << "";
    // A slot the user did not touch is not checked.
    QTest::newRow("unchanged slot with a bad address") << "zz" << Variant() << false << "";
}

void TestSettingsExchange::hubWriteRefusals()
{
    QFETCH(QString, address);
    QFETCH(Variant, type);
    QFETCH(bool, changed);
    Masters masters;
    // The first slot is valid and changed in each row, and a calibration is pending as well. A
    // refusal of the second slot therefore has good frames to hold back.
    masters[0] = master(QStringLiteral("01 02 03 04 05 06"), 1, Variant(qint32(1)), true);
    masters[1] = master(address, 2, type, changed);
    Sensors sensors;
    sensors[0] = sensor(1, 2, 3, 4, 5, true);
    const HubWrite write = hubWrite(masters, sensors);
    QTEST(write.errorKey, "error");
    if (write.errorKey.isEmpty()) {
        // These are the first slot's pairing and the first sensor's calibration; the unchanged
        // second slot adds nothing.
        QCOMPARE(write.frames.size(), 2);
    } else {
        // Nothing goes out for any slot, not even the good ones before it.
        QVERIFY(write.frames.isEmpty());
        // The slot reported with an error is counted from one, unlike the slot byte in the frames:
        // index 1 of the array is slot 2.
        QCOMPARE(write.errorSlot, 2);
    }
}

void TestSettingsExchange::access_data()
{
    QTest::addColumn<bool>("writeLocked");
    QTest::addColumn<bool>("readLocked");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("passwordPanel");

    QTest::newRow("unlocked") << false << false << false << true << true << true << false;
    // A validation error blocks Apply and nothing else, so the user can still open another file or
    // save this one.
    QTest::newRow("validation error") << false << false << true << false << true << true << false;
    QTest::newRow("write-locked") << true << false << false << false << false << true << true;
    // Neither clearing the last error nor anything else enables Apply over a lock.
    QTest::newRow("write-locked, no error")
        << true << false << false << false << false << true << true;
    // A read lock also takes away Save, which a write lock alone leaves available.
    QTest::newRow("read-locked") << true << true << false << false << false << false << true;
}

void TestSettingsExchange::access()
{
    QFETCH(bool, writeLocked);
    QFETCH(bool, readLocked);
    QFETCH(bool, error);
    const SettingsAccess rights = SettingsExchange::access(writeLocked, readLocked, error);
    QTEST(rights.apply, "apply");
    QTEST(rights.open, "open");
    QTEST(rights.save, "save");
    QTEST(rights.passwordPanel, "passwordPanel");
    // These three follow from the locks alone and are worked out here, so the validation error row
    // also shows that an error does not disable the editors or the tools.
    QCOMPARE(rights.tools, !readLocked);
    QCOMPARE(rights.editorsOn, !writeLocked);
    QCOMPARE(rights.maskPassword, writeLocked);
}

void TestSettingsExchange::errorShownIsTheLastThenTheLowest()
{
    SettingsErrors errors;
    // set() returns whether anything changed, and an empty text removes the error of that number.
    // With 7, 3 and 9 reported in turn, the text shown goes from nine to three to seven as each is
    // cleared.
    QVERIFY(errors.set(7, "seven"));
    QVERIFY(errors.set(3, "three"));
    QVERIFY(errors.set(9, "nine"));
    QCOMPARE(errors.currentText(), QStringLiteral("nine")); // the last one reported
    QVERIFY(!errors.set(9, "nine"));                        // the same text changes nothing
    QVERIFY(errors.set(9, QString()));
    QCOMPARE(errors.current(), 3); // then the lowest number
    QVERIFY(errors.set(3, QString()));
    QCOMPARE(errors.currentText(), QStringLiteral("seven"));
    QVERIFY(errors.set(7, QString()));
    QVERIFY(!errors.any());
    // -1 means that no error is left, so it cannot serve as a setting number; set() refuses it
    // below.
    QCOMPARE(errors.current(), -1);
    QVERIFY(!errors.set(256, "out of range"));
    QVERIFY(!errors.set(-1, "out of range"));
}

QTEST_GUILESS_MAIN(TestSettingsExchange)
#include "tst_settingsexchange.moc"

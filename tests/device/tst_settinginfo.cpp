// The record's mappings between form values and field values, both
// ways, out-of-range values included. The layout itself is checked at compile
// time in QIVSettingInfo.h.
#include "QIVSettingInfo.h"

#include <QtTest>

// Lets a QTest column hold an ExtSync, since column values travel through Qt's meta-type system.
// The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(qiv::ExtSync)

class TestSettingInfo : public QObject {
    Q_OBJECT

private slots:
    void pixelFormatCodeFromIndex_data();
    void pixelFormatCodeFromIndex();
    void pixelFormatIndexFromCode_data();
    void pixelFormatIndexFromCode();
    void pixelFormatItemsRoundTrip();
    void packExtSync_data();
    void packExtSync();
    void unpackExtSync_data();
    void unpackExtSync();
    void laneIndexForList_data();
    void laneIndexForList();
    void byteSwap_data();
    void byteSwap();
    void listTexts();
};

// The list order is not the code order: position 4 stores code 6, position 5 stores 4 and position
// 6 stores 7. A position outside 0 to 6 gives the values of the first item.
void TestSettingInfo::pixelFormatCodeFromIndex_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("busBits");
    QTest::addColumn<int>("wordBits");
    QTest::newRow("0 YUV4:2:2 8bit") << 0 << 0 << 16 << 32;
    QTest::newRow("1 RGB888") << 1 << 1 << 24 << 24;
    // Code and widths are separate lookups by position, and the widths do not follow the code:
    // positions 4 and 5 hold codes 6 and 4, with 16/32 and 24/24 bits.
    QTest::newRow("2 Raw10") << 2 << 2 << 16 << 32;
    QTest::newRow("3 Raw12") << 3 << 3 << 16 << 32;
    QTest::newRow("4 Raw16") << 4 << 6 << 16 << 32;
    QTest::newRow("5 Raw20") << 5 << 4 << 24 << 24;
    QTest::newRow("6 Raw8(16bpp)") << 6 << 7 << 16 << 32;
    QTest::newRow("no selection") << -1 << 0 << 16 << 32;
    QTest::newRow("past the list") << 7 << 0 << 16 << 32;
}

void TestSettingInfo::pixelFormatCodeFromIndex() {
    QFETCH(int, index);
    QFETCH(int, code);
    QFETCH(int, busBits);
    QFETCH(int, wordBits);
    QCOMPARE(qiv::PixelFormatCodeFromIndex(index), code);
    QCOMPARE(qiv::BusBitsFromIndex(index), busBits);
    QCOMPARE(qiv::WordBitsFromIndex(index), wordBits);
}

// The reverse lookup must accept any integer, as a stored code may have no list item. Codes such
// as 5 and 8, negative ones and the extremes of the range all show the first item.
void TestSettingInfo::pixelFormatIndexFromCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("index");
    QTest::newRow("0 YUV4:2:2 8bit") << 0 << 0;
    QTest::newRow("1 RGB888") << 1 << 1;
    QTest::newRow("2 Raw10") << 2 << 2;
    QTest::newRow("3 Raw12") << 3 << 3;
    // Codes 4 and 6 cross over: 4 is position 5 and 6 is position 4. Using the code directly as
    // the position would swap Raw16 and Raw20.
    QTest::newRow("4 Raw20") << 4 << 5;
    QTest::newRow("5 has no item") << 5 << 0;
    QTest::newRow("6 Raw16") << 6 << 4;
    QTest::newRow("7 Raw8(16bpp)") << 7 << 6;
    QTest::newRow("8 has no item") << 8 << 0;
    QTest::newRow("9 has no item") << 9 << 0;
    QTest::newRow("10 has no item") << 10 << 0;
    QTest::newRow("11 past the table") << 11 << 0;
    QTest::newRow("-1 below the table") << -1 << 0;
    QTest::newRow("int32 min") << INT32_MIN << 0;
    QTest::newRow("int32 max") << INT32_MAX << 0;
}

void TestSettingInfo::pixelFormatIndexFromCode() {
    QFETCH(int, code);
    QFETCH(int, index);
    QCOMPARE(qiv::PixelFormatIndexFromCode(code), index);
}

// Every item stores a code that shows the same item again.
void TestSettingInfo::pixelFormatItemsRoundTrip() {
    // This holds only from position to code and back. A code without an item does not survive the
    // other way: 5 shows position 0, which stores 0.
    for (int index = 0; index < qiv::kPixelFormatCount; ++index)
        QCOMPARE(qiv::PixelFormatIndexFromCode(qiv::PixelFormatCodeFromIndex(index)), index);
}

void TestSettingInfo::packExtSync_data() {
    QTest::addColumn<qiv::ExtSync>("lists");
    QTest::addColumn<int>("value");
    // The members are mode, polarity and stretch, packed from the low hex digit up: 2 + 3 * 16 + 1
    // * 256 = 306, or 0x132.
    QTest::newRow("Frame, Neg Edge, Line") << qiv::ExtSync{2, 3, 1} << 306;
    QTest::newRow("all first items") << qiv::ExtSync{0, 0, 0} << 0;
    QTest::newRow("all last items") << qiv::ExtSync{3, 3, 3} << 0x333;
    // A list without a selection adds 0. Shifting -1 into place unchecked would set the bits of
    // the other fields too.
    QTest::newRow("nothing selected") << qiv::ExtSync{-1, -1, -1} << 0;
    QTest::newRow("only polarity selected") << qiv::ExtSync{-1, 2, -1} << 0x020;
    QTest::newRow("mode and stretch selected") << qiv::ExtSync{1, -1, 3} << 0x301;
}

void TestSettingInfo::packExtSync() {
    QFETCH(qiv::ExtSync, lists);
    QFETCH(int, value);
    QCOMPARE(qiv::PackExtSync(lists), value);
}

void TestSettingInfo::unpackExtSync_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("polarity");
    QTest::addColumn<int>("stretch");
    QTest::newRow("306: Frame, Neg Edge, Line") << 306 << 2 << 3 << 1;
    // Read from the lowest hex digit up: mode 3, polarity 1, stretch 2.
    QTest::newRow("0x213: Start/Stop, L Level, Frame") << 0x213 << 3 << 1 << 2;
    QTest::newRow("0") << 0 << 0 << 0 << 0;
    // Each field is the low two bits of its hex digit, so F and 7 both give 3.
    QTest::newRow("0x7FF: other bits ignored") << 0x7FF << 3 << 3 << 3;
    QTest::newRow("-1: every bit set") << -1 << 3 << 3 << 3;
    // C is binary 1100, whose low two bits are 0, so mode and polarity are 0 while the digit 1
    // gives stretch 1.
    QTest::newRow("0x1CC: only other bits in the low fields") << 0x1CC << 0 << 0 << 1;
}

// Unpacking shows the three fields; the next store writes them back and clears
// every other bit.
void TestSettingInfo::unpackExtSync() {
    QFETCH(int, value);
    QFETCH(int, mode);
    QFETCH(int, polarity);
    QFETCH(int, stretch);
    const qiv::ExtSync lists = qiv::UnpackExtSync(value);
    QCOMPARE(lists.mode, mode);
    QCOMPARE(lists.polarity, polarity);
    QCOMPARE(lists.stretch, stretch);
    // The mask 0x333 keeps those two bits of each digit. For 0x1CC it leaves 0x100, so loading and
    // storing such a value does change it.
    QCOMPARE(qiv::PackExtSync(lists), value & 0x333);
}

void TestSettingInfo::laneIndexForList_data() {
    QTest::addColumn<int>("nLaneIndex");
    QTest::addColumn<int>("listIndex");
    QTest::newRow("1 lane") << 0 << 0;
    QTest::newRow("2 lanes") << 1 << 1;
    QTest::newRow("3 lanes") << 2 << 2;
    QTest::newRow("4 lanes") << 3 << 3;
    // An out-of-range lane value becomes "no selection" and is not moved to the nearest or the
    // first item, unlike pixel format and byte swap.
    QTest::newRow("4: no selection") << 4 << -1;
    QTest::newRow("5: no selection") << 5 << -1;
    QTest::newRow("-1: no selection") << -1 << -1;
    QTest::newRow("int32 min: no selection") << INT32_MIN << -1;
}

void TestSettingInfo::laneIndexForList() {
    QFETCH(int, nLaneIndex);
    QFETCH(int, listIndex);
    QCOMPARE(qiv::LaneIndexForList(nLaneIndex), listIndex);
}

void TestSettingInfo::byteSwap_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<int>("stored");
    QTest::newRow("0 D3,D2,D1,D0") << 0 << 0 << 0;
    QTest::newRow("1 D2,D3,D1,D0") << 1 << 1 << 1;
    QTest::newRow("2 D1,D0,D3,D2") << 2 << 2 << 2;
    QTest::newRow("3 D0,D1,D2,D3") << 3 << 3 << 3;
    // A value outside 0 to 3 shows the first item, and the next store then writes 0 in its place:
    // 4 becomes position 0 and is stored as 0.
    QTest::newRow("4 shows the first item") << 4 << 0 << 0;
    QTest::newRow("-1 shows the first item") << -1 << 0 << 0;
    QTest::newRow("int32 max shows the first item") << INT32_MAX << 0 << 0;
}

// value -> list position -> the value the next store writes
void TestSettingInfo::byteSwap() {
    QFETCH(int, value);
    QFETCH(int, listIndex);
    QFETCH(int, stored);
    QCOMPARE(qiv::ByteSwapIndexForList(value), listIndex);
    // Goes through both functions in the order of a load followed by a store, so the row shows
    // what remains of the original value.
    QCOMPARE(qiv::ByteSwapFromIndex(qiv::ByteSwapIndexForList(value)), stored);
    QCOMPARE(qiv::ByteSwapFromIndex(-1), 0);  // no selection
}

void TestSettingInfo::listTexts() {
    const QStringList formats = {"YUV4:2:2 8bit", "RGB888", "Raw10", "Raw12", "Raw16", "Raw20", "Raw8(16bpp)"};
    // Must come before the loop: if the counts differed, the loop could read past the end of one
    // of the lists, and a failed QCOMPARE returns first.
    QCOMPARE(qiv::kPixelFormatCount, int(formats.size()));
    for (int i = 0; i < qiv::kPixelFormatCount; ++i)
        QCOMPARE(QString::fromLatin1(qiv::kPixelFormatNames[i]), formats[i]);
    // These three entries are the names for the fields of 306: mode 2, polarity 3 and stretch 1.
    QCOMPARE(QString::fromLatin1(qiv::kSyncModeNames[2]), QString("Frame"));
    QCOMPARE(QString::fromLatin1(qiv::kSyncPolarityNames[3]), QString("Neg Edge"));
    QCOMPARE(QString::fromLatin1(qiv::kSyncStretchNames[1]), QString("Line"));
    QCOMPARE(QString::fromLatin1(qiv::kByteSwapNames[0]), QString("D3,D2,D1,D0"));
    QCOMPARE(QString::fromLatin1(qiv::kLaneNames[3]), QString("4"));
    QCOMPARE(qiv::kDefaultDataRateMbps, 800.0);
}

QTEST_APPLESS_MAIN(TestSettingInfo)
#include "tst_settinginfo.moc"

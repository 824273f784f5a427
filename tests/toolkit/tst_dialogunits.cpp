// Dialog units: a font's base units and the conversion of template rectangles
// to pixels, checked against the font's own metrics.
#include "resource.h"
#include "tk_template.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QtTest>

namespace {

// The platform's definition, written out once more from the font's metrics:
// the average width of the 52 letters rounded to whole pixels, and the
// font's height (ascent plus descent).
tk::BaseUnits UnitsFromMetrics(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, fm.ascent() + fm.descent()};
}

QFont Sized(const QString& family, qreal points) {
    QFont font(family);
    font.setPointSizeF(points);
    return font;
}

}  // namespace

class TestDialogUnits : public QObject {
    Q_OBJECT

private slots:
    void baseUnitsFollowTheFontsMetrics_data();
    void baseUnitsFollowTheFontsMetrics();
    void largerFontsGiveLargerUnits();
    void dluToPixels_data();
    void dluToPixels();
    void oneCharacterCellIsOneBaseUnit();
    void sharedEdgesStayShared();
    void templateFontFollowsTheDesktopSize();
    void templatesParse();
};

void TestDialogUnits::baseUnitsFollowTheFontsMetrics_data() {
    QTest::addColumn<QFont>("font");
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (qreal points : {7.0, 8.0, 9.0, 10.0, 12.0, 16.0}) {
        QTest::newRow(qPrintable(QStringLiteral("general %1pt").arg(points))) << Sized(general.family(), points);
        QTest::newRow(qPrintable(QStringLiteral("monospace %1pt").arg(points)))
            << Sized(QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), points);
    }
    QFont pixels = general;
    pixels.setPixelSize(20);
    QTest::newRow("general 20px") << pixels;
}

void TestDialogUnits::baseUnitsFollowTheFontsMetrics() {
    QFETCH(QFont, font);
    const tk::BaseUnits units = tk::BaseUnitsOf(font);
    const tk::BaseUnits expected = UnitsFromMetrics(font);
    QCOMPARE(units.cx, expected.cx);
    QCOMPARE(units.cy, expected.cy);
    QVERIFY(units.cx > 0);
    QVERIFY(units.cy > 0);
}

void TestDialogUnits::largerFontsGiveLargerUnits() {
    const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const tk::BaseUnits small = tk::BaseUnitsOf(Sized(family, 8));
    const tk::BaseUnits large = tk::BaseUnitsOf(Sized(family, 16));
    QVERIFY2(large.cx > small.cx, "doubling the font must widen the dialog");
    QVERIFY2(large.cy > small.cy, "doubling the font must heighten the dialog");
}

void TestDialogUnits::dluToPixels_data() {
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("cy");
    QTest::addColumn<QRect>("dlu");
    QTest::addColumn<QRect>("pixels");
    // x px = x * cx / 4 and y px = y * cy / 8 for each edge; the size is the
    // distance between the converted edges.
    QTest::newRow("MS Sans Serif 8pt units") << 6 << 13 << QRect(6, 12, 120, 43) << QRect(9, 19, 180, 70);
    QTest::newRow("DejaVu 8pt units") << 7 << 13 << QRect(6, 12, 120, 43) << QRect(10, 19, 210, 70);
    QTest::newRow("whole cells") << 8 << 16 << QRect(4, 8, 40, 16) << QRect(8, 16, 80, 32);
    QTest::newRow("origin") << 7 << 13 << QRect(0, 0, 278, 302) << QRect(0, 0, 486, 490);
    QTest::newRow("empty") << 7 << 13 << QRect(5, 5, 0, 0) << QRect(8, 8, 0, 0);
}

void TestDialogUnits::dluToPixels() {
    QFETCH(int, cx);
    QFETCH(int, cy);
    QFETCH(QRect, dlu);
    QFETCH(QRect, pixels);
    QCOMPARE(tk::DluToPixels(dlu, tk::BaseUnits{cx, cy}), pixels);
}

void TestDialogUnits::oneCharacterCellIsOneBaseUnit() {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const tk::BaseUnits units = tk::BaseUnitsOf(font);
    QCOMPARE(tk::DluToPixels(QSize(4, 8), units), QSize(units.cx, units.cy));
    QCOMPARE(tk::DluToPixels(QRect(4, 8, 4, 8), units), QRect(units.cx, units.cy, units.cx, units.cy));
}

// Controls that touch in the template touch on the screen: the page's
// "Video Timing Setting" frame ends where "Byte Swap" begins.
void TestDialogUnits::sharedEdgesStayShared() {
    for (const tk::BaseUnits units : {tk::BaseUnits{6, 13}, tk::BaseUnits{7, 13}, tk::BaseUnits{10, 19}}) {
        const QRect upper = tk::DluToPixels(QRect(132, 0, 138, 174), units);
        const QRect lower = tk::DluToPixels(QRect(132, 174, 138, 30), units);
        QCOMPARE(upper.y() + upper.height(), lower.y());
        QCOMPARE(upper.x(), lower.x());
        QCOMPARE(upper.width(), lower.width());
    }
}

void TestDialogUnits::templateFontFollowsTheDesktopSize() {
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const qreal desktop = general.pointSizeF() > 0 ? general.pointSizeF() : 9.0;
    for (int id : {IDD_ABOUTBOX, IDD_ORVANE_DIALOG, IDD_SETTING_MIPI_ADV, IDD_MIPI_TIMING_GENERATOR}) {
        const tk::DialogTemplate& tmpl = tk::Template(id);
        const QFont font = tk::TemplateFont(tmpl);
        QCOMPARE(font.pointSizeF(), tmpl.pointSize * desktop / 9.0);
    }
}

void TestDialogUnits::templatesParse() {
    const tk::DialogTemplate& main = tk::Template(IDD_ORVANE_DIALOG);
    QCOMPARE(main.id, IDD_ORVANE_DIALOG);
    QCOMPARE(main.caption, QStringLiteral("Orvane"));
    QCOMPARE(main.size, QSize(338, 452));
    QCOMPARE(main.window, tk::DialogWindow::Popup);
    QCOMPARE(main.pointSize, 8);
    QCOMPARE(main.controls.size(), 4);
    const tk::DialogTemplate& about = tk::Template(IDD_ABOUTBOX);
    QCOMPARE(about.caption, QString::fromUtf8("バージョン情報 Orvane"));
    QCOMPARE(about.size, QSize(170, 62));
    QCOMPARE(about.pointSize, 9);
    const tk::DialogTemplate& page = tk::Template(IDD_SETTING_MIPI_ADV);
    QCOMPARE(page.size, QSize(278, 404));
    QCOMPARE(page.window, tk::DialogWindow::Child);
    QCOMPARE(tk::Template(IDD_MIPI_TIMING_GENERATOR).size, QSize(257, 122));
    QCOMPARE(tk::LoadString(IDS_ABOUTBOX), QString::fromUtf8("バージョン情報 Orvane(&A)..."));
    QVERIFY(tk::LoadString(9999).isEmpty());
}

QTEST_MAIN(TestDialogUnits)
#include "tst_dialogunits.moc"

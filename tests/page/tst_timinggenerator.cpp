// The easy timing generator opened from a live settings page: the pre-fill
// from the page's boxes, what OK, Cancel and a refusal do to the record and
// the page, the dialog's own field checks, and a run of the real modal dialog
// driven by key presses.
#include "MIPITimingGeneratorDlg.h"
#include "PageTestSupport.h"
#include "numtext.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <array>
#include <cstdint>

using namespace testsupport;

namespace {

// The order matters: the expected and stored arrays in workedExample() list their values in this
// same order and are matched to the boxes by index, so a reordering here must be made there too.
const std::array<int, 10> kTimingIds{IDC_VSSP, IDC_VSPP, IDC_HSSP, IDC_HSIP, IDC_HSPP,
                                     IDC_HSPR, IDC_DESP, IDC_DEPP, IDC_DEPR, IDC_DEIP};

// What the generator showed when it opened.
struct Prefill {
    // The starting values mark "not captured". Format begins at -2 because -1 is a real answer (no
    // format selected), and separate at -1 because 0 and 1 are both real.
    std::int32_t width = 0, height = 0, format = -2, vblank = 0, separate = -1;
    // Below zero, because 0.0 is what an empty FPS box gives.
    double frameRate = -1.0;
    QStringList shown;  // width, height, format, frame rate, V-blank, separate
};

// Reads both the dialog's members and the text of its controls, so a test can tell a wrong value
// from a wrong display. The cast is unchecked: pass nothing but the generator, as the callbacks
// registered under IDD_MIPI_TIMING_GENERATOR do.
Prefill Capture(tk::Dialog& dialog) {
    auto& dlg = static_cast<MIPITimingGeneratorDlg&>(dialog);
    Prefill p;
    p.width = dlg.m_nWidth;
    p.height = dlg.m_nHeight;
    p.format = dlg.m_nPixelFormatIndex;
    p.frameRate = dlg.m_dFrameRate;
    p.vblank = dlg.m_nVBlank;
    p.separate = dlg.m_bSeparateHsDe;
    p.shown = QStringList{Text(dlg, IDC_GEN_WIDTH), Text(dlg, IDC_GEN_HEIGHT), Selected(dlg, IDC_PIXEL_FORMAT),
                          Text(dlg, IDC_GEN_FRAME_RATE), Text(dlg, IDC_GEN_VBLANK),
                          dlg.Check(IDC_SEPARATE_HS_DE)->GetCheck() ? "separate" : "together"};
    return p;
}

// A failing QVERIFY returns from this helper alone, so the calling callback runs on after the
// failure is recorded.
void ClickOk(tk::Dialog& dialog) {
    auto* ok = qobject_cast<QPushButton*>(dialog.GetDlgItem(tk::IDOK));
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

// Runs `script` on the real generator dialog once its modal loop runs. A
// script that leaves the dialog open fails the test and the dialog is closed.
void WhenGeneratorRuns(std::function<void(MIPITimingGeneratorDlg&)> script, bool* ran) {
    // A zero timer fires when an event loop next runs. It therefore has to be queued before the
    // call that opens the dialog, since that call blocks until the dialog ends. `ran` must outlive
    // the timer.
    QTimer::singleShot(0, [script = std::move(script), ran] {
        auto* dlg = qobject_cast<MIPITimingGeneratorDlg*>(QApplication::activeModalWidget());
        // If some other modal window is up, it is closed so that the blocked test can go on. `ran`
        // then stays false, and the caller's QVERIFY(ran) reports it.
        if (!dlg) {
            QWidget* other = QApplication::activeModalWidget();
            if (other) other->close();
            return;
        }
        // A QVERIFY or QCOMPARE that fails inside the script returns from the script only. `ran`
        // is still set and the check for an open dialog still follows.
        script(*dlg);
        *ran = true;
        // Without done() the modal loop would never return and the test would hang. qFail()
        // records the failure but, unlike the QFAIL macro, does not return, so done() is reached.
        if (dlg->isVisible()) {
            QTest::qFail("the generator was left open", __FILE__, __LINE__);
            dlg->done(tk::IDCANCEL);
        }
    });
}

// A page in the worked example's state, but with other timing values and a
// 74.25 MHz clock (which shows 30.000 fps for a frame of 2475000 PCLK).
void WorkedExampleStart(sQIVSettingInfo2& r) {
    r.nPixelFormat = 0;
    r.nDEPP = 960;
    r.nDEPR = 1080;
    // Differs from DEPP and DEPR on purpose: the test later expects 960 and 1080 here, which shows
    // that both were rewritten.
    r.nActiveWidth = 1000;
    r.nActiveHeight = 1000;
    r.nVSSP = 45;
    // VSSP + VSPP is the frame length in clocks: 45 + 2474955 = 2475000, and 74250000 / 2475000 =
    // 30 fps.
    r.nVSPP = 2475000 - 45;
    // 11 to 15 are distinct fillers that match none of the expected results, so a field the
    // generator failed to write would show up in the comparison.
    r.nHSSP = 11;
    r.nHSIP = 12;
    r.nHSPP = 4500;
    r.nHSPR = 13;
    r.nDESP = 14;
    r.nDEIP = 15;
    r.dPclkMHz = 74.25;
}

}  // namespace

// Each test sets up its services before its page and drives the generator in one of two ways. A
// `before` callback receives the dialog directly, while `exec = true` runs the real modal loop,
// with the script queued through WhenGeneratorRuns(). Most tests then compare the record's bytes
// and the page's view with snapshots taken just before opening. Qt Test calls the private slots
// itself and feeds the rows of a `_data` slot to the slot of the same name.
class TestTimingGenerator : public QObject {
    Q_OBJECT

private slots:
    void form();
    void prefill_data();
    void prefill();
    void emptyFpsBoxIsRefused();
    void workedExample();
    void changingTheFormatToRgb888();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void refusalKeepsOnlyThePixelFormat();
    void fieldValidation_data();
    void fieldValidation();
    void realDialogTypedAndEntered();
};

void TestTimingGenerator::form() {
    ScriptedServices services;
    QStringList names;
    // Checks that fail in this lambda return from the lambda only. The names are compared after
    // the call, which also proves that the callback ran: otherwise the list would be empty.
    services.runs[IDD_MIPI_TIMING_GENERATOR].before = [&](tk::Dialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("MIPI Easy Timing Generator"));
        for (int id : {IDC_GEN_WIDTH, IDC_GEN_HEIGHT, IDC_PIXEL_FORMAT, IDC_GEN_FRAME_RATE, IDC_GEN_VBLANK,
                       IDC_SEPARATE_HS_DE, tk::IDOK, tk::IDCANCEL})
            names << d.GetDlgItem(id)->accessibleName();
        QVERIFY(qobject_cast<QPushButton*>(d.GetDlgItem(tk::IDOK))->isDefault());
        QCOMPARE(d.focusWidget(), d.GetDlgItem(IDC_GEN_WIDTH));
        // The order is part of the contract, because the record stores the index: 0 is YUV4:2:2
        // 8bit and 1 is RGB888.
        QCOMPARE(Entries(d, IDC_PIXEL_FORMAT),
                 (QStringList{"YUV4:2:2 8bit", "RGB888", "Raw10", "Raw12", "Raw16", "Raw20", "Raw8(16bpp)"}));
    };
    StandalonePage p;
    p.page.OnBnClickedEasyTimingGenerator();
    QCOMPARE(services.modalRuns, QList<int>{IDD_MIPI_TIMING_GENERATOR});
    QCOMPARE(names, (QStringList{"Width", "Height", "Pixel Format", "Frame Rate", "V-Blank", "Separate HS/DE", "OK",
                                 "Cancel"}));
}

// The rows pin how the width follows from DEPP. Formats 1 and 5 take it as it is (1920 gives
// 1920), while 0, 6 and no selection double it (960 gives 1920). Separate HS/DE is ticked when
// HSPP differs from DEPP.
void TestTimingGenerator::prefill_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("depp");
    QTest::addColumn<QString>("hspp");
    QTest::addColumn<QString>("fps");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<double>("frameRate");
    // shown: width, height, format, frame rate, V-blank, separate HS/DE
    QTest::newRow("RGB888, DEPP 1920") << 1 << "1920" << "4500" << "30.000"
                                       << QStringList{"1920", "1080", "RGB888", "30", "45", "separate"} << 30.0;
    QTest::newRow("YUV, DEPP 960") << 0 << "960" << "4500" << "30.000"
                                   << QStringList{"1920", "1080", "YUV4:2:2 8bit", "30", "45", "separate"} << 30.0;
    QTest::newRow("Raw20, DEPP 1920") << 5 << "1920" << "4500" << "30.000"
                                      << QStringList{"1920", "1080", "Raw20", "30", "45", "separate"} << 30.0;
    QTest::newRow("Raw8(16bpp), DEPP 960") << 6 << "960" << "4500" << "30.000"
                                           << QStringList{"1920", "1080", "Raw8(16bpp)", "30", "45", "separate"}
                                           << 30.0;
    // Index -1 clears the selection. The width is still doubled, as for YUV.
    QTest::newRow("no format, DEPP 960") << -1 << "960" << "4500" << "30.000"
                                         << QStringList{"1920", "1080", "<none>", "30", "45", "separate"} << 30.0;
    QTest::newRow("HSPP equal to DEPP") << 0 << "960" << "960" << "30.000"
                                        << QStringList{"1920", "1080", "YUV4:2:2 8bit", "30", "45", "together"}
                                        << 30.0;
    // The page's boxes are read leniently: the leading digits count, so "960abc" is 960 and equals
    // DEPP. The dialog's own fields refuse such text, see fieldValidation_data().
    QTest::newRow("HSPP 960abc equal to DEPP") << 0 << "960" << "960abc" << "30.000"
                                               << QStringList{"1920", "1080", "YUV4:2:2 8bit", "30", "45", "together"}
                                               << 30.0;
    // An empty box reads as 0 and opens the dialog with "0" rather than with an empty field.
    QTest::newRow("empty FPS box") << 0 << "960" << "4500" << ""
                                   << QStringList{"1920", "1080", "YUV4:2:2 8bit", "0", "45", "separate"} << 0.0;
    // The dialog drops the trailing zero that the page shows.
    QTest::newRow("29.970 fps") << 0 << "960" << "4500" << "29.970"
                                << QStringList{"1920", "1080", "YUV4:2:2 8bit", "29.97", "45", "separate"} << 29.97;
    // No leading digits means DEPP reads as 0, and twice 0 is 0. HSPP 4500 differs from 0, hence
    // "separate".
    QTest::newRow("letters in DEPP") << 0 << "x1" << "4500" << "30.000"
                                     << QStringList{"0", "1080", "YUV4:2:2 8bit", "30", "45", "separate"} << 30.0;
    // 2 x 1073741824 = 2147483648, one more than a signed 32-bit integer holds, so the width wraps
    // to -2147483648.
    QTest::newRow("DEPP beyond half of 32 bits") << 0 << "1073741824" << "4500" << "30.000"
                                                 << QStringList{"-2147483648", "1080", "YUV4:2:2 8bit", "30", "45",
                                                                "separate"}
                                                 << 30.0;
}

// The generator opens with the page's boxes, unsaved edits included; ending it
// any other way than OK changes nothing.
void TestTimingGenerator::prefill() {
    QFETCH(int, format);
    QFETCH(QString, depp);
    QFETCH(QString, hspp);
    QFETCH(QString, fps);
    QFETCH(QStringList, shown);
    QFETCH(double, frameRate);
    ScriptedServices services;
    Prefill prefill;
    services.runs[IDD_MIPI_TIMING_GENERATOR].before = [&](tk::Dialog& d) { prefill = Capture(d); };

    StandalonePage p;
    p.page.Combo(IDC_PIXEL_FORMAT)->SetCurSel(format);
    p.page.SetDlgItemText(IDC_DEPP, depp);
    p.page.SetDlgItemText(IDC_DEPR, QStringLiteral("1080"));
    p.page.SetDlgItemText(IDC_VSSP, QStringLiteral("45"));
    p.page.SetDlgItemText(IDC_HSPP, hspp);
    p.page.SetDlgItemText(IDC_FPS, fps);  // last: every recalculation rewrites it
    // Taken after the edits above, so the later comparison covers what opening the generator does
    // and not what typing into the boxes did.
    const QByteArray record = Bytes(p.record());
    const QStringList view = PageView(p.page);

    p.page.OnBnClickedEasyTimingGenerator();
    QCOMPARE(prefill.shown, shown);
    QCOMPARE(prefill.format, format);
    QCOMPARE(prefill.frameRate, frameRate);
    QCOMPARE(prefill.vblank, 45);
    QCOMPARE(Bytes(p.record()), record);
    QCOMPARE(PageView(p.page), view);
    QVERIFY(services.messages.isEmpty());
}

// The empty box reaches the dialog as "0", which is a readable number, so the dialog's field check
// lets OK through. The refusal comes from the page afterwards, and that is why the message is
// owned by the page and not by the dialog.
void TestTimingGenerator::emptyFpsBoxIsRefused() {
    ScriptedServices services;
    services.runs[IDD_MIPI_TIMING_GENERATOR].before = [](tk::Dialog& d) { ClickOk(d); };
    StandalonePage p;
    p.page.SetDlgItemText(IDC_FPS, QString());
    const QByteArray record = Bytes(p.record());
    const QStringList view = PageView(p.page);

    p.page.OnBnClickedEasyTimingGenerator();
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages[0].text, QStringLiteral("Error: Input FPS too fast."));
    QCOMPARE(services.messages[0].caption, QStringLiteral("Error"));
    QCOMPARE(services.messages[0].icon, tk::Icon::Error);
    QCOMPARE(services.messages[0].owner, static_cast<QWidget*>(&p.page));
    QCOMPARE(Bytes(p.record()), record);
    QCOMPARE(PageView(p.page), view);
}

void TestTimingGenerator::workedExample() {
    ScriptedServices services;
    Prefill prefill;
    services.runs[IDD_MIPI_TIMING_GENERATOR].before = [&](tk::Dialog& d) {
        prefill = Capture(d);
        ClickOk(d);
    };
    StandalonePage p(WorkedExampleStart);
    // Confirms the starting point, 30.000 fps at 74.25 MHz, so that the clock found later is known
    // to be a change.
    QCOMPARE(Text(p.page, IDC_FPS), QStringLiteral("30.000"));
    QCOMPARE(Selected(p.page, IDC_PARALLEL_PCLK), QStringLiteral("74.250000"));

    p.page.OnBnClickedEasyTimingGenerator();
    QCOMPARE(prefill.shown, (QStringList{"1920", "1080", "YUV4:2:2 8bit", "30", "45", "separate"}));
    QVERIFY(services.messages.isEmpty());

    const sQIVSettingInfo2& r = p.record();
    // In kTimingIds order. The values hang together: VSSP 45 is the V-blank, DEPP 960 is half of
    // width 1920, DESP 2009 = HSSP 1945 + HSIP 64, and DEIP 3604 = 4564 - 960, where 4564 is the
    // frame width.
    const std::array<std::int32_t, 10> caseA{45, 4949954, 1945, 64, 4500, 1080, 2009, 960, 1080, 3604};
    const std::array<std::int32_t, 10> stored{r.nVSSP, r.nVSPP, r.nHSSP, r.nHSIP, r.nHSPP,
                                              r.nHSPR, r.nDESP, r.nDEPP, r.nDEPR, r.nDEIP};
    QCOMPARE(stored, caseA);
    // Frame width is HSIP + HSPP = 64 + 4500.
    QCOMPARE(r.nFrameWidth, 4564);
    // Frame height is VSSP + VSPP = 45 + 4949954, counted in clocks. At 148.5 MHz that is
    // 148500000 / 4949999, which still shows as 30.000.
    QCOMPARE(r.nFrameHeight, 4949999);
    for (std::size_t i = 0; i < kTimingIds.size(); ++i) QCOMPARE(Text(p.page, kTimingIds[i]), QString::number(caseA[i]));
    QCOMPARE(Selected(p.page, IDC_PARALLEL_PCLK), QStringLiteral("148.500000"));
    QCOMPARE(Text(p.page, IDC_FRAME_WIDTH), QStringLiteral("4564"));
    QCOMPARE(Text(p.page, IDC_FRAME_HEIGHT), QStringLiteral("4949999"));
    QCOMPARE(Text(p.page, IDC_FPS), QStringLiteral("30.000"));

    // The record took up the whole form: clock, format, and Width/Height from DEPP/DEPR.
    QCOMPARE(r.dPclkMHz, 148.5);
    QCOMPARE(r.nPixelFormat, 0);
    QCOMPARE(r.nActiveWidth, 960);
    QCOMPARE(r.nActiveHeight, 1080);
    const QByteArray record = Bytes(r);
    // `r` is a reference to the live record, while `record` is a copy of its bytes. Another
    // recalculation must change nothing, which shows that boxes and record already agree.
    p.page.Recalculate();
    QCOMPARE(Bytes(r), record);
}

void TestTimingGenerator::changingTheFormatToRgb888() {
    ScriptedServices services;
    services.runs[IDD_MIPI_TIMING_GENERATOR].before = [&](tk::Dialog& d) {
        tk::ComboBox* formats = d.Combo(IDC_PIXEL_FORMAT);
        formats->setFocus();
        // A key press moves the selection as a user would, one entry down from YUV to RGB888.
        QTest::keyClick(formats, Qt::Key_Down);
        QCOMPARE(Selected(d, IDC_PIXEL_FORMAT), QStringLiteral("RGB888"));
        // Changing the format leaves the typed width alone; the format matters when DEPP is worked
        // out from it.
        QCOMPARE(Text(d, IDC_GEN_WIDTH), QStringLiteral("1920"));
        ClickOk(d);
    };
    StandalonePage p;  // YUV, DEPP 960, 30 fps
    p.page.OnBnClickedEasyTimingGenerator();
    QVERIFY(services.messages.isEmpty());
    // RGB888 carries the width undivided, so DEPP is 1920 where YUV gave 960. The line length
    // stays at 4564, so DEIP shrinks to 4564 - 1920 = 2644.
    QCOMPARE(p.record().nDEPP, 1920);
    QCOMPARE(p.record().nDEIP, 2644);
    QCOMPARE(p.record().nHSPP, 4500);
    QCOMPARE(Text(p.page, IDC_DEPP), QStringLiteral("1920"));
    QCOMPARE(Text(p.page, IDC_ACTIVE_WIDTH), QStringLiteral("1920"));
    QCOMPARE(Selected(p.page, IDC_PIXEL_FORMAT), QStringLiteral("RGB888"));
    QCOMPARE(p.record().nPixelFormat, 1);
    QCOMPARE(p.record().nBusBits, 24);
    QCOMPARE(p.record().nWordBits, 24);
}

void TestTimingGenerator::cancelChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

// On the real modal dialog: a new format and new values, then Cancel.
void TestTimingGenerator::cancelChangesNothing() {
    QFETCH(QString, how);
    ScriptedServices services;
    services.runs[IDD_MIPI_TIMING_GENERATOR].exec = true;
    bool ran = false;
    // Queued before the page opens the dialog, because OnBnClickedEasyTimingGenerator() does not
    // return until the dialog has ended.
    WhenGeneratorRuns(
        [how](MIPITimingGeneratorDlg& d) {
            tk::ComboBox* formats = d.Combo(IDC_PIXEL_FORMAT);
            formats->setFocus();
            QTest::keyClick(formats, Qt::Key_Down);
            Type(d, IDC_GEN_FRAME_RATE, QStringLiteral("25"));
            if (how == QLatin1String("cancel"))
                QTest::mouseClick(qobject_cast<QPushButton*>(d.GetDlgItem(tk::IDCANCEL)), Qt::LeftButton);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(d.GetDlgItem(IDC_GEN_FRAME_RATE), Qt::Key_Escape);
            else
                d.close();
        },
        &ran);
    StandalonePage p;
    const QByteArray record = Bytes(p.record());
    const QStringList view = PageView(p.page);
    p.page.OnBnClickedEasyTimingGenerator();
    // Checked first: had the script never run, the comparisons below would pass without having
    // tested anything.
    QVERIFY(ran);
    QCOMPARE(Bytes(p.record()), record);
    QCOMPARE(PageView(p.page), view);
    QVERIFY(services.messages.isEmpty());
}

// Only the pixel format stands; record, boxes and clock list stay.
void TestTimingGenerator::refusalKeepsOnlyThePixelFormat() {
    ScriptedServices services;
    services.runs[IDD_MIPI_TIMING_GENERATOR].before = [](tk::Dialog& d) {
        d.Combo(IDC_PIXEL_FORMAT)->SetCurSel(1);
        // Far out of reach: at 148.5 MHz, for example, 4000 fps leaves 148500000 / 4000 = 37125
        // clocks for a frame of 1920 x 1080 pixels.
        d.SetDlgItemText(IDC_GEN_FRAME_RATE, QStringLiteral("4000"));
        ClickOk(d);
    };
    // Starts from a clock other than the 148.5 MHz that accepted timings end on, so a clock
    // switched before the refusal would be noticed.
    StandalonePage p([](sQIVSettingInfo2& r) { r.dPclkMHz = 74.25; });
    const QByteArray record = Bytes(p.record());
    QStringList view = PageView(p.page);

    p.page.OnBnClickedEasyTimingGenerator();
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages[0].text, QStringLiteral("Error: Input FPS too fast."));
    QCOMPARE(Bytes(p.record()), record);
    // PageView() lists the ten timing boxes first, and the pixel format sits at index 15. If that
    // list changes, this offset must follow. The record is compared unpatched, so it still holds
    // the old format while the combo shows the new one.
    view[kTimingIds.size() + 5] = QStringLiteral("RGB888");
    QCOMPARE(PageView(p.page), view);
    QCOMPARE(Selected(p.page, IDC_PARALLEL_PCLK), QStringLiteral("74.250000"));
}

void TestTimingGenerator::fieldValidation_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty width") << IDC_GEN_WIDTH << "" << "Width";
    QTest::newRow("letters in width") << IDC_GEN_WIDTH << "abc" << "Width";
    QTest::newRow("number then letters in width") << IDC_GEN_WIDTH << "1920px" << "Width";
    // Above 2147483647, the largest signed 32-bit value; the field must be refused and not
    // wrapped.
    QTest::newRow("width beyond 32 bits") << IDC_GEN_WIDTH << "99999999999" << "Width";
    QTest::newRow("fraction in height") << IDC_GEN_HEIGHT << "1080.5" << "Height";
    // One below -2147483648, the smallest signed 32-bit value.
    QTest::newRow("height below 32 bits") << IDC_GEN_HEIGHT << "-2147483649" << "Height";
    QTest::newRow("empty V-blank") << IDC_GEN_VBLANK << "" << "V-Blank";
    QTest::newRow("empty frame rate") << IDC_GEN_FRAME_RATE << "" << "Frame Rate";
    QTest::newRow("letters in frame rate") << IDC_GEN_FRAME_RATE << "fast" << "Frame Rate";
    // Common text-to-double conversions accept "nan" and "inf", so these rows hold the dialog to
    // finite numbers.
    QTest::newRow("nan frame rate") << IDC_GEN_FRAME_RATE << "nan" << "Frame Rate";
    QTest::newRow("inf frame rate") << IDC_GEN_FRAME_RATE << "inf" << "Frame Rate";
    // The largest double is about 1.8e308, so this is well-formed text whose value does not fit.
    QTest::newRow("frame rate beyond double") << IDC_GEN_FRAME_RATE << "1e400" << "Frame Rate";
    QTest::newRow("frame rate with unit") << IDC_GEN_FRAME_RATE << "30fps" << "Frame Rate";
}

// A field that does not read is named, gets the focus, and the dialog stays.
void TestTimingGenerator::fieldValidation() {
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, name);
    ScriptedServices services;
    bool stayed = false;
    services.runs[IDD_MIPI_TIMING_GENERATOR].before = [&](tk::Dialog& d) {
        // The dialog opens with the focus on Width. Moving it away first makes the focus check
        // below meaningful for the width rows too.
        d.GetDlgItem(tk::IDCANCEL)->setFocus();
        d.SetDlgItemText(id, text);
        ClickOk(d);
        // Noted before EndDialog() closes the dialog, and before the checks below, which leave the
        // lambda when they fail.
        stayed = d.isVisible() && d.result() == 0;
        QCOMPARE(d.focusWidget(), d.GetDlgItem(id));
        QCOMPARE(services.messages.size(), 1);
        // A field error belongs to the dialog, whereas a refused timing is reported by the page,
        // as in emptyFpsBoxIsRefused().
        QCOMPARE(services.messages[0].owner, static_cast<QWidget*>(&d));
        d.EndDialog(tk::IDCANCEL);
    };
    StandalonePage p;
    const QByteArray record = Bytes(p.record());
    const QStringList view = PageView(p.page);
    p.page.OnBnClickedEasyTimingGenerator();
    QVERIFY(stayed);
    // Still one message after the dialog has ended: cancelling reports nothing further.
    QCOMPARE(services.messages.size(), 1);
    QVERIFY2(services.messages[0].text.contains(name), qPrintable(services.messages[0].text));
    QCOMPARE(Bytes(p.record()), record);
    QCOMPARE(PageView(p.page), view);
}

// The real modal dialog, opened with the page's button: a bad width refused
// on Enter, then a 29.97 fps timing typed in and entered.
void TestTimingGenerator::realDialogTypedAndEntered() {
    ScriptedServices services;
    services.runs[IDD_MIPI_TIMING_GENERATOR].exec = true;
    bool ran = false;
    WhenGeneratorRuns(
        [&services](MIPITimingGeneratorDlg& d) {
            QVERIFY(d.isVisible());
            Type(d, IDC_GEN_WIDTH, QStringLiteral("19x0"));
            // Return in a field triggers the default button, OK, so this goes through the same
            // field check as a click.
            QTest::keyClick(d.GetDlgItem(IDC_GEN_WIDTH), Qt::Key_Return);
            QVERIFY(d.isVisible());
            QCOMPARE(services.messages.size(), 1);
            QVERIFY(services.messages[0].text.contains(QStringLiteral("Width")));

            Type(d, IDC_GEN_WIDTH, QStringLiteral("1920"));
            Type(d, IDC_GEN_HEIGHT, QStringLiteral("1080"));
            Type(d, IDC_GEN_FRAME_RATE, QStringLiteral("29.97"));
            Type(d, IDC_GEN_VBLANK, QStringLiteral("45"));
            // The box must be ticked for the result expected below, where HSPP 4505 differs from
            // DEPP.
            QVERIFY(d.Check(IDC_SEPARATE_HS_DE)->GetCheck());
            // The keypad's Enter is a different key from Return and carries the keypad modifier;
            // it must accept the dialog as well.
            QTest::keyClick(d.GetDlgItem(IDC_GEN_VBLANK), Qt::Key_Enter, Qt::KeypadModifier);
        },
        &ran);
    // Starts at 27 MHz so that the 148.5 checked below can only come from the generator.
    StandalonePage p([](sQIVSettingInfo2& r) { r.dPclkMHz = 27.0; });
    auto* button = qobject_cast<QPushButton*>(p.page.GetDlgItem(IDC_EASY_TIMING_GENERATOR));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(ran);
    // The single message is the one for "19x0"; the accepted timing added none.
    QCOMPARE(services.messages.size(), 1);
    const sQIVSettingInfo2& r = p.record();
    QCOMPARE(r.nVSSP, 45);
    // 148500000 / 29.97 is about 4954954.95 clocks per frame. The expected frame is 45 + 4954908 =
    // 4954953.
    QCOMPARE(r.nVSPP, 4954908);
    // Frame width less DEPP: 4569 - 960, with 4569 = HSIP 64 + HSPP 4505.
    QCOMPARE(r.nDEIP, 3609);
    QCOMPARE(r.nHSIP, 64);
    QCOMPARE(r.nHSPP, 4505);
    QCOMPARE(r.nHSSP, 1945);
    QCOMPARE(r.nHSPR, 1080);
    QCOMPARE(r.nFrameWidth, 4569);
    QCOMPARE(r.nFrameHeight, 4954953);
    QCOMPARE(r.dPclkMHz, 148.5);
    QCOMPARE(Text(p.page, IDC_VSPP), QStringLiteral("4954908"));
    // The rate is worked out again from whole clocks, so it is slightly above the one typed: about
    // 29.97001, shown as 29.970.
    QCOMPARE(Text(p.page, IDC_FPS), QString::fromStdString(numtext::FormatFixed(148.5e6 / 4954953, 3)));
}

// Supplies main() with the application object the widgets need. The moc include has to follow the
// class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
QTEST_MAIN(TestTimingGenerator)
#include "tst_timinggenerator.moc"

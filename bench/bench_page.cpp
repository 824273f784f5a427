// Keystrokes on the live settings page, hosted by the main dialog as at run
// time, on the offscreen platform.
//
// A keystroke is a real key event (QTest::keyClick: shortcut override, key
// press, key release) delivered to the edit box. The iterations alternate
// typing "1" at the end of the box and erasing it with Backspace, so that the
// text changes on every iteration and each one runs the whole notification
// path: store the form into the record, the frame sums, CalculateFPS, the
// three output boxes and the CSI-2 Link panel (HSPP: one recalculation; DEPP:
// two, since DEPP is mirrored into Width). Repainting is left to the event loop, as on screen;
// one benchmark includes it. One runs with a receiver chosen in the panel's
// list, whose check and line join the panel's work.
#include "COrvaneDlg.h"
#include "LinkCheck.h"
#include "QIVSettingHelper.h"
#include "SettingMIPIAdvDlg.h"
#include "numtext.h"
#include "resource.h"
#include "tk_controls.h"
#include "tk_services.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Modal runs show the dialog and return at once, leaving it up for the
// benchmarks; a message box means something went wrong and is recorded.
class BenchServices : public tk::QtServices {
public:
    QString m_strMessages;

    int RunModal(tk::Dialog& dialog) override {
        dialog.show();
        QCoreApplication::processEvents();
        return tk::IDCANCEL;
    }
    void MessageBox(QWidget*, const QString& text, const QString&, tk::Icon) override {
        m_strMessages += text + QLatin1Char('\n');
    }
    std::optional<QString> GetSaveFileName(QWidget*, const tk::FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> GetOpenFileName(QWidget*, const tk::FileDialogRequest&) override { return std::nullopt; }
};

SettingMIPIAdvDlg* g_page = nullptr;

// Whether the record and the output boxes show what the form holds, as after
// a recalculation. Empty when they do, else what differs.
std::string CheckRecalculated(int editId, std::int32_t sQIVSettingInfo2::*field) {
    const CQIVSettingHelper& info = *g_page->m_pSetting;
    if (info.*field != g_page->GetDlgItemInt(editId)) return "the record did not take up the typed value";
    if (info.nFrameWidth != info.nHSIP + info.nHSPP || info.nFrameHeight != info.nVSSP + info.nVSPP)
        return "the frame size was not recomputed";
    if (g_page->GetDlgItemInt(IDC_FRAME_WIDTH) != info.nFrameWidth ||
        g_page->GetDlgItemInt(IDC_FRAME_HEIGHT) != info.nFrameHeight)
        return "the frame size boxes were not updated";
    const std::string fps = numtext::FormatFixed(CQIVSettingHelper::CalculateFPS(&info), 3);
    if (g_page->GetDlgItemText(IDC_FPS).toStdString() != fps) return "the FPS box was not updated";
    // The panel's line time follows the typed line length.
    const double lineNs = (std::int64_t{info.nHSIP} + info.nHSPP) * 1000.0 / info.dPclkMHz;
    const QString lineTime = QString::fromStdString(numtext::FormatFixed(lineNs / 1000.0, 3)) + QStringLiteral(" \u00b5s");
    auto* label = qobject_cast<QLabel*>(g_page->GetDlgItem(IDC_LINK_LINE_TIME));
    if (!label || label->accessibleDescription() != lineTime) return "the link panel was not updated";
    return {};
}

// Types "1" into the box and erases it again, alternately, one key per
// iteration. With `repaint` every iteration also lets the event loop paint.
void TypeIntoBox(benchmark::State& state, int editId, std::int32_t sQIVSettingInfo2::*field, bool repaint) {
    tk::EditBox* edit = g_page->Edit(editId);
    const QString original = edit->text();
    edit->setFocus(Qt::OtherFocusReason);
    edit->end(false);

    // One checked round trip first: each key must reach the record.
    QTest::keyClick(edit, Qt::Key_1);
    std::string problem = edit->text() == original + QLatin1Char('1') ? CheckRecalculated(editId, field)
                                                                       : "the key did not reach the box";
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (problem.empty()) problem = edit->text() == original ? CheckRecalculated(editId, field) : "Backspace failed";
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }

    bool typed = false;
    for (auto _ : state) {
        QTest::keyClick(edit, typed ? Qt::Key_Backspace : Qt::Key_1);
        typed = !typed;
        if (repaint) QCoreApplication::processEvents();
    }
    if (typed) QTest::keyClick(edit, Qt::Key_Backspace);
    problem = CheckRecalculated(editId, field);
    if (problem.empty() && edit->text() != original) problem = "the box did not return to its text";
    if (!problem.empty()) state.SkipWithError(problem.c_str());
    QCoreApplication::processEvents();
}

void BM_Keystroke_HSPP(benchmark::State& state) { TypeIntoBox(state, IDC_HSPP, &sQIVSettingInfo2::nHSPP, false); }
BENCHMARK(BM_Keystroke_HSPP)->Unit(benchmark::kMicrosecond);

void BM_Keystroke_DEPP(benchmark::State& state) { TypeIntoBox(state, IDC_DEPP, &sQIVSettingInfo2::nDEPP, false); }
BENCHMARK(BM_Keystroke_DEPP)->Unit(benchmark::kMicrosecond);

// What the operator waits for on screen: the keystroke and the repaint of
// the changed boxes (offscreen raster).
void BM_Keystroke_HSPP_Repaint(benchmark::State& state) {
    TypeIntoBox(state, IDC_HSPP, &sQIVSettingInfo2::nHSPP, true);
}
BENCHMARK(BM_Keystroke_HSPP_Repaint)->Unit(benchmark::kMicrosecond);

// The same with the STM32MP25's CSI receiver chosen: the panel checks the
// receiver's limits too, says its verdict and offers its way out.
void BM_Keystroke_HSPP_Receiver(benchmark::State& state) {
    tk::ComboBox* receivers = g_page->Combo(IDC_LINK_RECEIVER);
    const int index = receivers->findText(QStringLiteral("(stm32mp25-csi)"), Qt::MatchEndsWith);
    if (index < 0) {
        state.SkipWithError("no stm32mp25-csi in the receiver list");
        return;
    }
    receivers->SetCurSel(index);
    emit receivers->picked(index);
    if (!g_page->GetDlgItemText(IDC_LINK_RECEIVER_TEXT).startsWith(QStringLiteral("STM32MP25 CSI refuses: ")))
        state.SkipWithError("the panel does not show the receiver's verdict");
    else
        TypeIntoBox(state, IDC_HSPP, &sQIVSettingInfo2::nHSPP, false);
    receivers->SetCurSel(0);
    emit receivers->picked(0);
}
BENCHMARK(BM_Keystroke_HSPP_Receiver)->Unit(benchmark::kMicrosecond);

void BM_StoreToSetting(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(g_page->StoreToSetting());
}
BENCHMARK(BM_StoreToSetting)->Unit(benchmark::kMicrosecond);

// Store, sums and output boxes without the key event around them.
void BM_Recalculate(benchmark::State& state) {
    for (auto _ : state) {
        if (g_page->Recalculate() != 1) {
            state.SkipWithError("recalculation is not live");
            break;
        }
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_Recalculate)->Unit(benchmark::kMicrosecond);

// The link panel alone: read the form, check the link, show the result.
void BM_ShowLinkCheck(benchmark::State& state) {
    for (auto _ : state) g_page->ShowLinkCheck();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ShowLinkCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The built-in receivers alone, and the receiver the benchmark picks is
    // kept in a folder of this run, never the user's.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    QApplication app(argc, argv);

    // The page works on a copy of the typical settings file; nothing here
    // saves, but the source tree is never at stake.
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("QIVGenerator.qiv"));
    if (!folder.isValid() || !QFile::copy(QStringLiteral(ORVANE_EXAMPLE_SETTINGS), copy)) {
        std::fprintf(stderr, "bench_page: cannot copy %s\n", ORVANE_EXAMPLE_SETTINGS);
        return 1;
    }
    const std::string settingPath = QFile::encodeName(copy).toStdString();

    BenchServices services;
    int status = 0;
    {
        tk::ScopedServices installed(services);
        auto dialog = std::make_unique<COrvaneDlg>(settingPath, settingPath);
        if (!dialog->LoadWarning().isEmpty()) {
            std::fprintf(stderr, "bench_page: %s\n", qPrintable(dialog->LoadWarning()));
            return 1;
        }
        dialog->DoModal();
        dialog->show();  // the modal run hides the dialog when it ends
        QCoreApplication::processEvents();
        g_page = dialog->findChild<SettingMIPIAdvDlg*>();
        if (!g_page || !g_page->m_bPageReady || !g_page->m_bRecalcEnabled || !g_page->isVisible()) {
            std::fprintf(stderr, "bench_page: the settings page is not live and shown\n");
            status = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
        }
        g_page = nullptr;
    }
    benchmark::Shutdown();
    if (!services.m_strMessages.isEmpty()) {
        std::fprintf(stderr, "bench_page: unexpected message: %s", qPrintable(services.m_strMessages));
        status = 1;
    }
    return status;
}

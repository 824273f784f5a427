// A seeded random operator on the live settings page, hosted by the main
// dialog as in the program: typed digits, letters, signs and spaces, cursor
// moves, Backspace and Delete, pasted extreme numbers, list picks, the check
// box, and the easy timing generator with random inputs, OK or Cancel.
//
// After every event: the Width and Height boxes mirror DEPP and DEPR; after
// every listened edit the record equals a fresh store of the form with the
// frame sums recomputed, and the output boxes show the record's frame size
// and frame rate. ORVANE_SEED replays a run; ORVANE_RANDOM_EVENTS sets the
// number of events (default 5000).
#include "COrvaneDlg.h"
#include "MIPITimingGeneratorDlg.h"
#include "QIVSettingHelper.h"
#include "TestSeed.h"
#include "numtext.h"
#include "resource.h"
#include "tk_services.h"
#include "wrap32.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cstring>
#include <deque>
#include <random>

namespace {

// The operator works on all these boxes, the frame size and frame rate outputs included. Those
// three are missing from the listened list below, so an edit there gets only the mirror check.
constexpr std::array kEditIds{IDC_ACTIVE_WIDTH, IDC_ACTIVE_HEIGHT, IDC_FRAME_WIDTH, IDC_FRAME_HEIGHT, IDC_FPS,
                              IDC_VSSP,         IDC_VSPP,          IDC_HSSP,        IDC_HSPP,         IDC_HSIP,
                              IDC_HSPR,         IDC_DESP,          IDC_DEPP,        IDC_DEIP,         IDC_DEPR};
// The boxes whose text update recalculates (DEPP and DEPR through their
// mirroring handlers).
constexpr std::array kListenedEditIds{IDC_ACTIVE_WIDTH, IDC_ACTIVE_HEIGHT, IDC_VSSP, IDC_VSPP, IDC_HSSP, IDC_HSPP,
                                      IDC_HSIP,         IDC_HSPR,          IDC_DESP, IDC_DEIP, IDC_DEPP, IDC_DEPR};
// Of these lists only the IDC_PARALLEL_PCLK pick counts as a listened edit. A choice in another
// list is compared with the record at the next listened edit, because the check stores the whole
// form.
constexpr std::array kComboIds{IDC_PIXEL_FORMAT, IDC_PARALLEL_PCLK, IDC_DATA_RATE,     IDC_LANE_COUNT,
                               IDC_SYNC_MODE,    IDC_SYNC_POLARITY, IDC_SYNC_STRETCH, IDC_BYTE_SWAP};

// Both ends of the 32-bit range, one past the upper end, numbers far outside it, and text that is
// a number only in part or not at all.
const QStringList kPasted{"-2147483648", "2147483647", "99999999999", "-99999999999", "2147483648",
                          "0",           "-0",         "+12",         " 7",           "12ab",
                          "",            "1e9",        "148.5"};
const QStringList kGeneratorInts{"0",           "1",         "-1",   "1920",   "1080", "1280", "720",
                                 "2147483647",  "-2147483648", "99999999999", "abc", "",   " 12", "12ab"};
const QStringList kUsableWidths{"640", "1280", "1920", "3840"};
const QStringList kUsableHeights{"480", "720", "1080", "2160"};
const QStringList kUsableRates{"24", "25", "29.97", "30", "50", "60"};
// Rates at the edges of double: zero, a negative one, the smallest positive value 4.9e-324,
// infinity and not-a-number, beside ordinary rates and text without a number.
const QStringList kGeneratorRates{"60",   "29.97", "0",   "-1",  "1e-300", "1e300", "nan",
                                  "inf",  "0.0001", "1e9", "30", "abc",    "",      "4.9e-324"};

// The lines of the two records' files that differ, or a note that only
// library-owned bytes differ.
QString Difference(const sQIVSettingInfo2& actual, const sQIVSettingInfo2& expected) {
    // Both records go through the settings file's own format, so a failure message shows the
    // file's lines rather than raw bytes.
    const QStringList a = QString::fromStdString(CQIVSettingHelper::FormatSettings(actual)).split('\n');
    const QStringList e = QString::fromStdString(CQIVSettingHelper::FormatSettings(expected)).split('\n');
    QStringList lines;
    // Lines are paired by position, up to the end of the shorter text.
    for (qsizetype i = 0; i < qMin(a.size(), e.size()); ++i)
        if (a[i] != e[i]) lines << QStringLiteral("record %1, expected %2").arg(a[i], e[i]);
    // The caller compares with memcmp, which also sees bytes that the text format does not print;
    // equal texts therefore still need a message.
    return lines.isEmpty() ? QStringLiteral("library-owned bytes differ") : lines.join(QStringLiteral("; "));
}

// Answers every message box at once and runs the modal dialogs from the
// test: the main dialog runs the random operator, the generator gets random
// inputs and OK or Cancel.
class RandomOperatorServices : public tk::QtServices {
public:
    // The engine is shared with the test's event loop, so one seed fixes the events and the
    // generator inputs together. It must outlive this object.
    explicit RandomOperatorServices(std::mt19937_64& random) : m_random(random) {}
    // Not copyable: m_installed is bound to this very object, and a copy would carry a binding to
    // the wrong one.
    RandomOperatorServices(const RandomOperatorServices&) = delete;
    RandomOperatorServices& operator=(const RandomOperatorServices&) = delete;

    // Must be set before the main dialog runs; while it is empty, RunModal cancels that dialog at
    // once.
    std::function<void(tk::Dialog&)> runMainDialog;
    QStringList messages;
    QString generatorInputs;  // what the last generator run was given
    int generatorAccepted = 0;  // runs that ended with OK

    // Returns without waiting for anyone, so no event blocks on a box. The texts are kept for the
    // count in the closing summary.
    void MessageBox(QWidget*, const QString& text, const QString&, tk::Icon) override { messages << text; }
    // The empty optional means that no file was chosen.
    std::optional<QString> GetSaveFileName(QWidget*, const tk::FileDialogRequest&) override { return {}; }
    std::optional<QString> GetOpenFileName(QWidget*, const tk::FileDialogRequest&) override { return {}; }

    // Starts no event loop: the dialog is operated by direct calls and its result read afterwards.
    // Calls nest, since the main dialog's operator clicks the button that opens the generator,
    // which comes back here before the click returns.
    int RunModal(tk::Dialog& dialog) override {
        dialog.show();
        if (dialog.TemplateId() == IDD_ORVANE_DIALOG && runMainDialog)
            runMainDialog(dialog);
        else if (dialog.TemplateId() == IDD_MIPI_TIMING_GENERATOR)
            OperateGenerator(dialog);
        else
            dialog.EndDialog(tk::IDCANCEL);
        const int code = dialog.result();
        dialog.hide();
        return code;
    }

private:
    // Gives 0 to n - 1. n must be at least 1, because the distribution needs a range that is not
    // empty.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // One time in three a number from -5000 to 5000, otherwise an entry of the fixed list with its
    // limits and malformed texts.
    QString RandomInt() {
        if (Pick(3) == 0) return QString::number(std::uniform_int_distribution<int>(-5000, 5000)(m_random));
        return kGeneratorInts[Pick(int(kGeneratorInts.size()))];
    }

    void OperateGenerator(tk::Dialog& dialog) {
        // Half of the runs get a usable picture, so that the synthesis often
        // succeeds and writes its timing into the page; the others anything.
        const bool usable = Pick(2) == 0;
        // Every draw here moves the shared engine on. Adding, removing or reordering draws changes
        // what an already reported seed replays, for the later page events too.
        const QString width = usable ? kUsableWidths[Pick(int(kUsableWidths.size()))] : RandomInt();
        const QString height = usable ? kUsableHeights[Pick(int(kUsableHeights.size()))] : RandomInt();
        const QString vblank = usable ? QString::number(Pick(2000)) : RandomInt();
        // For unusable runs this pick stands two times in three; otherwise a real number from 0 up
        // to 240 replaces it. Usable runs always replace it with a common rate.
        QString rate = kGeneratorRates[Pick(int(kGeneratorRates.size()))];
        if (usable)
            rate = kUsableRates[Pick(int(kUsableRates.size()))];
        else if (Pick(3) == 0)
            rate = QString::number(std::uniform_real_distribution<double>(0, 240)(m_random));
        // Gives -1 to 6, where -1 asks for no selection, so the generator is also run without a
        // pixel format.
        const int format = Pick(8) - 1;
        const bool separate = Pick(2) == 1;
        dialog.Edit(IDC_GEN_WIDTH)->SetText(width);
        dialog.Edit(IDC_GEN_HEIGHT)->SetText(height);
        dialog.Edit(IDC_GEN_FRAME_RATE)->SetText(rate);
        dialog.Edit(IDC_GEN_VBLANK)->SetText(vblank);
        dialog.Combo(IDC_PIXEL_FORMAT)->SetCurSel(format);
        dialog.Check(IDC_SEPARATE_HS_DE)->SetCheck(separate);
        // Three runs in four press OK.
        const bool ok = Pick(4) != 0;
        generatorInputs = QStringLiteral("width %1, height %2, rate %3, vblank %4, format %5, separate %6, %7")
                              .arg(width, height, rate, vblank)
                              .arg(format)
                              .arg(separate)
                              .arg(ok ? "OK" : "Cancel");
        dialog.SendCommand(ok ? tk::IDOK : tk::IDCANCEL);
        // Counts dialogs that really closed with OK, not presses of the button: the result is
        // still 0 when the input kept the dialog open.
        if (dialog.result() == tk::IDOK) ++generatorAccepted;
        // Input that does not parse keeps the dialog open: the operator gives up.
        if (dialog.result() == 0) dialog.SendCommand(tk::IDCANCEL);
    }

    std::mt19937_64& m_random;
    // Declared last, so it is built after the other members and destroyed before them; they all
    // exist for as long as it holds the reference to this object.
    tk::ScopedServices m_installed{*this};
};

}  // namespace

// The whole run is a single test function, so one seed describes it and the first broken rule ends
// it.
class TestRandomInput : public QObject {
    Q_OBJECT
private slots:
    void randomOperatorKeepsRecordEqualToForm();
};

void TestRandomInput::randomOperatorKeepsRecordEqualToForm() {
    const std::uint64_t seed = reliability::TestSeed("randomOperatorKeepsRecordEqualToForm");
    bool countGiven = false;
    int events = qEnvironmentVariable("ORVANE_RANDOM_EVENTS").toInt(&countGiven);
    // An unset variable, text that is not an int, zero and negative counts all fall back to the
    // default.
    if (!countGiven || events <= 0) events = 5000;
    std::mt19937_64 random(seed);
    const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.qiv"));
    QVERIFY(QFile::copy(QStringLiteral(ORVANE_EXAMPLE_SETTINGS), path));
    // A copy takes over the permissions of its source. The file is made writable so that a stray
    // save would succeed and show up in the byte comparison at the end.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray fileBefore = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const std::string localPath = QFile::encodeName(path).toStdString();

    // Pasting goes through the clipboard when the platform has one.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("probe"));
    const bool realPaste = clipboard->text() == QStringLiteral("probe");

    // Built before the dialog and destroyed after it, so these services are there for the dialog's
    // whole life.
    RandomOperatorServices services(random);
    // QVERIFY only returns from the function it stands in, which would be the lambda below.
    // Failures are therefore collected as text, which also stops the event loop, and are verified
    // once DoModal has returned.
    QString failure;
    int listenedEdits = 0, generatorRuns = 0;

    services.runMainDialog = [&](tk::Dialog& mainDialog) {
        // The cast holds because RunModal calls this function only for the dialog with the
        // IDD_ORVANE_DIALOG template.
        auto& host = static_cast<COrvaneDlg&>(mainDialog);
        TabDialog* page = host.m_pPages[0];
        sQIVSettingInfo2* record = host.m_pSetting;
        if (!page || !record) {
            failure = QStringLiteral("the main dialog has no page");
            return;
        }
        bool listened = false;
        // The flag follows the signal and not the kind of event, so whichever event emits an
        // update gets the full check.
        for (int id : kListenedEditIds)
            QObject::connect(page->Edit(id), &tk::EditBox::updated, page, [&listened] { listened = true; });
        QObject::connect(page->Combo(IDC_PARALLEL_PCLK), &tk::ComboBox::picked, page, [&listened] { listened = true; });

        std::deque<QString> recent;  // the last events, for the failure message
        for (int event = 1; event <= events && failure.isEmpty(); ++event) {
            listened = false;
            QString what;
            // The bands give 45 % typing, 15 % editing keys, 10 % pasting, 15 % list picks, 8 %
            // check box and 7 % generator runs. A draw of 62, for example, pastes.
            const int kind = pick(100);
            if (kind < 45) {  // a typed character
                const int id = kEditIds[size_t(pick(int(kEditIds.size())))];
                // The ten digits stand here four times, so 40 of the 49 characters are digits and
                // most boxes keep holding numbers.
                static const QString kChars = QStringLiteral("0123456789012345678901234567890123456789abcXyz+- ");
                const QChar c = kChars[pick(int(kChars.size()))];
                tk::EditBox* edit = page->Edit(id);
                edit->setFocus();
                QTest::keyClicks(edit, QString(c));
                what = QStringLiteral("type '%1' into %2").arg(c).arg(id);
            } else if (kind < 60) {  // cursor, selection, Backspace, Delete
                const int id = kEditIds[size_t(pick(int(kEditIds.size())))];
                // Backspace is listed twice to come up twice as often. Ctrl+A leaves the text
                // selected, so a later key in the same box may replace all of it.
                static const std::array<std::pair<Qt::Key, Qt::KeyboardModifiers>, 7> kKeys{{
                    {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier},
                    {Qt::Key_Delete, Qt::NoModifier},    {Qt::Key_Home, Qt::NoModifier},
                    {Qt::Key_End, Qt::NoModifier},       {Qt::Key_Left, Qt::NoModifier},
                    {Qt::Key_A, Qt::ControlModifier},
                }};
                const auto& [key, modifiers] = kKeys[size_t(pick(int(kKeys.size())))];
                tk::EditBox* edit = page->Edit(id);
                edit->setFocus();
                QTest::keyClick(edit, key, modifiers);
                what = QStringLiteral("key %1 (modifiers %2) in %3").arg(int(key)).arg(int(modifiers)).arg(id);
            } else if (kind < 70) {  // a pasted number, over the whole text or at the cursor
                const int id = kEditIds[size_t(pick(int(kEditIds.size())))];
                const QString text = kPasted[pick(int(kPasted.size()))];
                tk::EditBox* edit = page->Edit(id);
                edit->setFocus();
                const bool whole = pick(2) == 0;
                if (whole) edit->selectAll();
                if (realPaste) {
                    clipboard->setText(text);
                    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                } else if (!edit->isReadOnly()) {
                    // QLineEdit::insert also changes a read-only box, which a user's paste cannot
                    // do, hence the test before it.
                    edit->insert(text);
                }
                what = QStringLiteral("paste \"%1\" into %2%3").arg(text).arg(id).arg(whole ? " (all selected)" : "");
            } else if (kind < 85) {  // a list pick: arrow keys, or a chosen entry
                const int id = kComboIds[size_t(pick(int(kComboIds.size())))];
                tk::ComboBox* combo = page->Combo(id);
                combo->setFocus();
                // An empty list has no entry to draw, so it gets an arrow key.
                if (pick(2) == 0 || combo->count() == 0) {
                    const Qt::Key key = pick(2) == 0 ? Qt::Key_Down : Qt::Key_Up;
                    QTest::keyClick(combo, key);
                    what = QStringLiteral("arrow %1 on list %2").arg(key == Qt::Key_Down ? "down" : "up").arg(id);
                } else {
                    const int index = pick(combo->count());
                    combo->setCurrentIndex(index);
                    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the
                    // signal is sent by hand. It goes out even when the entry was already the
                    // current one, as with a real pick.
                    emit combo->activated(index);
                    what = QStringLiteral("pick entry %1 of list %2").arg(index).arg(id);
                }
            } else if (kind < 93) {
                page->Check(IDC_CONTINUOUS_CLOCK)->click();
                what = QStringLiteral("click Continuous Clock");
            } else {
                ++generatorRuns;
                // click() returns only after the generator has been run and closed, so
                // generatorInputs read below belongs to this run.
                qobject_cast<QPushButton*>(page->GetDlgItem(IDC_EASY_TIMING_GENERATOR))->click();
                what = QStringLiteral("generator: ") + services.generatorInputs;
            }
            recent.push_back(QStringLiteral("%1: %2").arg(event).arg(what));
            if (recent.size() > 12) recent.pop_front();
            // The reason and the log go in through one arg call, so a percent sign with a digit in
            // a pasted or shown text is not taken for a placeholder.
            const auto fail = [&](const QString& why) {
                QStringList log(recent.begin(), recent.end());
                failure = QStringLiteral("seed %1, event %2: %3\nlast events:\n  %4")
                              .arg(seed)
                              .arg(event)
                              .arg(why, log.join(QStringLiteral("\n  ")));
            };

            // Width and Height always show the number at the start of DEPP and DEPR.
            for (auto [mirror, source] : {std::pair{IDC_ACTIVE_WIDTH, IDC_DEPP}, std::pair{IDC_ACTIVE_HEIGHT, IDC_DEPR}}) {
                // The expected text comes from the number the page itself reads: with "12ab" in
                // DEPP the Width box must show 12.
                const QString expected = QString::number(page->GetDlgItemInt(source));
                if (page->GetDlgItemText(mirror) != expected)
                    fail(QStringLiteral("box %1 shows \"%2\", box %3 \"%4\"")
                             .arg(mirror)
                             .arg(page->GetDlgItemText(mirror))
                             .arg(source)
                             .arg(page->GetDlgItemText(source)));
            }
            // Events without a listened update end here, and so does one that already failed, so
            // that its message is not overwritten by a later check.
            if (!listened || !failure.isEmpty()) continue;
            ++listenedEdits;

            // A fresh store of the form with the frame sums, then the record put back.
            const sQIVSettingInfo2 live = *record;
            // StoreToSetting writes into the live record itself, which is why its state was copied
            // first and is put back before the output boxes are checked.
            page->StoreToSetting();
            // The inputs reach the ends of the int range, where a plain signed addition such as
            // 2147483647 + 1 would be undefined behaviour.
            record->nFrameWidth = wrap32::Add(record->nHSIP, record->nHSPP);
            record->nFrameHeight = wrap32::Add(record->nVSSP, record->nVSPP);
            const sQIVSettingInfo2 fresh = *record;
            *record = live;
            // A comparison of all bytes works because the fresh record started as the live one:
            // whatever the store leaves alone stays equal.
            if (std::memcmp(&live, &fresh, sizeof live) != 0) {
                fail(QStringLiteral("the record is not the form: ") + Difference(live, fresh));
                continue;
            }
            // Computed from the restored record and formatted with three decimals, as 60.000, so
            // the box is compared as text.
            const QString fps = QString::fromStdString(numtext::FormatFixed(CQIVSettingHelper::CalculateFPS(record), 3));
            if (page->GetDlgItemText(IDC_FRAME_WIDTH) != QString::number(record->nFrameWidth) ||
                page->GetDlgItemText(IDC_FRAME_HEIGHT) != QString::number(record->nFrameHeight) ||
                page->GetDlgItemText(IDC_FPS) != fps)
                fail(QStringLiteral("the output boxes show %1, %2, %3 for %4, %5, %6")
                         .arg(page->GetDlgItemText(IDC_FRAME_WIDTH), page->GetDlgItemText(IDC_FRAME_HEIGHT),
                              page->GetDlgItemText(IDC_FPS))
                         .arg(record->nFrameWidth)
                         .arg(record->nFrameHeight)
                         .arg(fps));
        }
        // Leaves by Cancel, so the run also shows that live edits alone do not reach the file.
        mainDialog.EndDialog(tk::IDCANCEL);
    };

    {
        // The inner block destroys the dialog before the file is read again, so a write during its
        // destruction would be noticed too.
        COrvaneDlg dialog(localPath, localPath);
        QVERIFY2(dialog.LoadWarning().isEmpty(), qPrintable(dialog.LoadWarning()));
        QCOMPARE(dialog.DoModal(), tk::IDCANCEL);
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Matches the message word for word. The count only feeds the summary below and does not
    // decide whether the test passes.
    const auto refused = services.messages.count(QStringLiteral("Error: Input FPS too fast."));
    qInfo("%d events, %d listened edits; %d generator runs, %d with OK, %lld of them refused by the synthesis; "
          "%lld message boxes; pasting %s (seed %llu)",
          events, listenedEdits, generatorRuns, services.generatorAccepted, static_cast<long long>(refused),
          static_cast<long long>(services.messages.size()), realPaste ? "through the clipboard" : "by insertion",
          static_cast<unsigned long long>(seed));
    // Without Apply nothing is written.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), fileBefore);
}

// The page consists of widgets, so this test needs the macro that creates a full application
// object, not the guiless one.
QTEST_MAIN(TestRandomInput)
#include "tst_random_input.moc"

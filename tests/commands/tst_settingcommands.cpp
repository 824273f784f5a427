// The main dialog's setting-file commands on a real settings file: Apply (the
// button, Enter in the page), SAVE SET and RESTORE SET, their file dialogs
// and their failures. The main dialog runs "modally" through the scripted
// services, so the script plays the operator and the run's end code is what
// the dialog ended with (0 when it did not end).
//
// The tests run as root in CI, where permission bits stop no write: failed
// saves use a folder that is gone, a target that is a folder and a parent that
// is a regular file.
#include "COrvaneDlg.h"
#include "PageTestSupport.h"
#include "ScriptedServices.h"
#include "TestFiles.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

// The settings a file holds, read by the library; constructor values when it
// does not load.
CQIVSettingHelper Load(const QString& path) {
    CQIVSettingHelper object;
    if (object.LoadFrom(QFile::encodeName(path).constData(), nullptr, 0) != 0)
        qWarning("cannot load %s: %s", qPrintable(path), CQIVSettingHelper::LastError().c_str());
    return object;
}

void Click(tk::Dialog& dialog, int id) {
    auto* button = qobject_cast<QPushButton*>(dialog.GetDlgItem(id));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

using Script = std::function<void(COrvaneDlg&, SettingMIPIAdvDlg&)>;

// The files the main dialog starts on: the start-up file and its fallback
// (the file itself unless given).
struct StartFiles {
    std::string setting;
    std::string fallback;
};

StartFiles StartOn(const QString& path, const QString& fallback = {}) {
    return {QFile::encodeName(path).toStdString(), QFile::encodeName(fallback.isEmpty() ? path : fallback).toStdString()};
}

// Runs the main dialog on the start-up file with `script` as the operator;
// returns the end code of the run.
int RunMainDialog(const StartFiles& start, ScriptedServices& services, const Script& script) {
    services.runs[IDD_ORVANE_DIALOG].before = [&script](tk::Dialog& d) {
        auto& dlg = static_cast<COrvaneDlg&>(d);
        auto* page = qobject_cast<SettingMIPIAdvDlg*>(dlg.m_pPages[0]);
        QVERIFY(page);
        script(dlg, *page);
    };
    COrvaneDlg dlg(start.setting, start.fallback);
    return dlg.DoModal();
}

}  // namespace

class TestSettingCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void applyWritesTheStartupFileAndEnds_data();
    void applyWritesTheStartupFileAndEnds();
    void enterAndEscapeInThePage_data();
    void enterAndEscapeInThePage();
    void applyFailureKeepsTheDialogOpen_data();
    void applyFailureKeepsTheDialogOpen();
    void saveSetWritesTheChosenFile_data();
    void saveSetWritesTheChosenFile();
    void saveSetCancelledWritesNothing();
    void saveSetFailure_data();
    void saveSetFailure();
    void restoreSetOfABadFile_data();
    void restoreSetOfABadFile();
    void restoreSetThenCancelOrApply_data();
    void restoreSetThenCancelOrApply();
    void realFileDialogs();
    void saveSetAsksBeforeReplacing_data();
    void saveSetAsksBeforeReplacing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // Writes a settings file from the constructor's values changed by `edit`.
    QString WriteSettings(const QString& name, const std::function<void(sQIVSettingInfo2&)>& edit = {});
};

void TestSettingCommands::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestSettingCommands::WriteSettings(const QString& name, const std::function<void(sQIVSettingInfo2&)>& edit) {
    CQIVSettingHelper object;
    if (edit) edit(object);
    const QString path = Path(name);
    if (!WriteFile(path, Formatted(object))) qWarning("cannot write %s", qPrintable(path));
    return path;
}

void TestSettingCommands::applyWritesTheStartupFileAndEnds_data() {
    QTest::addColumn<QString>("hspp");
    QTest::newRow("unchanged form") << QString();
    QTest::newRow("HSPP typed") << "4501";
}

// The file is rewritten from the form as the page stores it: Width follows
// DEPP, the tab index is the selected tab's.
void TestSettingCommands::applyWritesTheStartupFileAndEnds() {
    QFETCH(QString, hspp);
    const QString start = WriteSettings("start.qiv", [](sQIVSettingInfo2& r) {
        r.nActiveWidth = 1920;
        r.nTabIndex = 2;
    });
    const StartFiles startFiles = StartOn(start);
    ScriptedServices services;
    sQIVSettingInfo2 shown{};
    const int code = RunMainDialog(startFiles, services, [&](COrvaneDlg& dlg, SettingMIPIAdvDlg& page) {
        if (!hspp.isEmpty()) Type(page, IDC_HSPP, hspp);
        Click(dlg, IDC_APPLY);
        shown = *dlg.m_pSetting;
    });
    QCOMPARE(code, tk::IDOK);
    QVERIFY(services.messages.isEmpty());

    CQIVSettingHelper expected;
    expected.nActiveWidth = 960;
    expected.nTabIndex = 0;
    if (!hspp.isEmpty()) {
        expected.nHSPP = hspp.toInt();
        expected.nFrameWidth = expected.nHSIP + expected.nHSPP;
    }
    QCOMPARE(ReadAll(start), Formatted(expected));
    QCOMPARE(Bytes(shown), Bytes(expected));
}

void TestSettingCommands::enterAndEscapeInThePage_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("code");
    QTest::newRow("Enter applies") << int(Qt::Key_Return) << tk::IDOK;
    QTest::newRow("keypad Enter applies") << int(Qt::Key_Enter) << tk::IDOK;
    QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << tk::IDCANCEL;
}

void TestSettingCommands::enterAndEscapeInThePage() {
    QFETCH(int, key);
    QFETCH(int, code);
    const QString start = WriteSettings("start.qiv");
    const QByteArray before = ReadAll(start);
    const StartFiles startFiles = StartOn(start);
    ScriptedServices services;
    const int ended = RunMainDialog(startFiles, services, [&](COrvaneDlg&, SettingMIPIAdvDlg& page) {
        Type(page, IDC_VSSP, QStringLiteral("46"));
        QTest::keyClick(page.GetDlgItem(IDC_VSSP), Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    });
    QCOMPARE(ended, code);
    if (code == tk::IDOK) {
        QCOMPARE(Load(start).nVSSP, 46);
        QCOMPARE(Load(start).nFrameHeight, 46 + 4949954);
    } else {
        QCOMPARE(ReadAll(start), before);
    }
}

void TestSettingCommands::applyFailureKeepsTheDialogOpen_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("folder gone") << "folder gone";
    QTest::newRow("target is a folder") << "target is a folder";
    QTest::newRow("parent is a file") << "parent is a file";
}

// Exit status 0 means the file was written: a failed save says why and keeps
// the dialog open; the operator can still leave with Escape.
void TestSettingCommands::applyFailureKeepsTheDialogOpen() {
    QFETCH(QString, failure);
    const QString fallback = WriteSettings("fallback.qiv");
    QString target;
    if (failure == QLatin1String("folder gone")) {
        QVERIFY(QDir().mkpath(Path("sub")));
        target = WriteSettings("sub/start.qiv");
    } else if (failure == QLatin1String("target is a folder")) {
        target = Path("folder.qiv");
        QVERIFY(QDir().mkpath(target));
    } else {
        QVERIFY(WriteFile(Path("plain"), "not a folder\n"));
        target = Path("plain/start.qiv");
    }
    const StartFiles startFiles = StartOn(target, fallback);
    const QByteArray fallbackBytes = ReadAll(fallback);
    ScriptedServices services;
    bool stayedOpen = false;
    const int code = RunMainDialog(startFiles, services, [&](COrvaneDlg& dlg, SettingMIPIAdvDlg& page) {
        if (failure == QLatin1String("folder gone")) QVERIFY(QDir(Path("sub")).removeRecursively());
        Type(page, IDC_HSPP, QStringLiteral("4501"));
        Click(dlg, IDC_APPLY);
        stayedOpen = dlg.isVisible() && dlg.result() == 0;
        QCOMPARE(dlg.m_pSetting->nHSPP, 4501);
        QTest::keyClick(page.GetDlgItem(IDC_HSPP), Qt::Key_Escape);
    });
    QVERIFY(stayedOpen);
    QCOMPARE(code, tk::IDCANCEL);
    QCOMPARE(services.messages.size(), 1);
    const QStringList lines = services.messages[0].text.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Error: Setting File Save Failed"));
    QVERIFY2(lines.size() > 1 && !lines[1].trimmed().isEmpty(), qPrintable(services.messages[0].text));
    QCOMPARE(services.messages[0].icon, tk::Icon::Error);
    QCOMPARE(ReadAll(fallback), fallbackBytes);
    // Nothing was created on the way.
    if (failure == QLatin1String("folder gone"))
        QVERIFY(!QFileInfo::exists(Path("sub")));
    else if (failure == QLatin1String("target is a folder"))
        QVERIFY(FolderEntries(target).isEmpty());
    else
        QCOMPARE(ReadAll(Path("plain")), QByteArray("not a folder\n"));
}

void TestSettingCommands::saveSetWritesTheChosenFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "copy.qiv";
    QTest::newRow("name beyond ASCII") << QString::fromUtf8("Kanal \xc3\xa4 \xe2\x80\x93 Kopie.qiv");
}

// SAVE SET stores the form (also values no edit has stored yet) and writes
// it to the chosen file; the start-up file and the dialog stay as they are.
void TestSettingCommands::saveSetWritesTheChosenFile() {
    QFETCH(QString, name);
    const QString start = WriteSettings("start.qiv", [](sQIVSettingInfo2& r) { r.nTabIndex = 2; });
    const QByteArray startBytes = ReadAll(start);
    const StartFiles startFiles = StartOn(start);
    ScriptedServices services;
    services.saveAnswer = Path(name);
    int resultAfterSave = -1;
    const int code = RunMainDialog(startFiles, services, [&](COrvaneDlg& dlg, SettingMIPIAdvDlg& page) {
        Type(page, IDC_HSPP, QStringLiteral("4501"));
        page.Combo(IDC_BYTE_SWAP)->SetCurSel(3);
        Click(dlg, IDC_SAVE_SET);
        resultAfterSave = dlg.result();
    });
    QCOMPARE(resultAfterSave, 0);
    QCOMPARE(code, 0);
    QVERIFY(services.messages.isEmpty());
    QCOMPARE(services.saveRequests.size(), 1);
    QCOMPARE(services.saveRequests[0].filter, QStringLiteral("QIV Setting File (*.qiv)"));
    QCOMPARE(services.saveRequests[0].defaultSuffix, QStringLiteral("qiv"));
    QVERIFY(!services.saveRequests[0].title.isEmpty());

    QCOMPARE(FolderEntries(m_dir->path()), (QStringList{name, "start.qiv"}));
    const CQIVSettingHelper saved = Load(Path(name));
    QCOMPARE(saved.nHSPP, 4501);
    QCOMPARE(saved.nByteSwap, 3);
    QCOMPARE(saved.nTabIndex, 0);
    QCOMPARE(ReadAll(start), startBytes);
}

void TestSettingCommands::saveSetCancelledWritesNothing() {
    const QString start = WriteSettings("start.qiv", [](sQIVSettingInfo2& r) { r.nTabIndex = 2; });
    const StartFiles startFiles = StartOn(start);
    const QStringList files = FolderEntries(m_dir->path());
    ScriptedServices services;
    sQIVSettingInfo2 record{};
    RunMainDialog(startFiles, services, [&](COrvaneDlg& dlg, SettingMIPIAdvDlg& page) {
        page.Combo(IDC_BYTE_SWAP)->SetCurSel(3);
        QCOMPARE(dlg.m_pSetting->nByteSwap, 0);
        Click(dlg, IDC_SAVE_SET);
        record = *dlg.m_pSetting;
    });
    QCOMPARE(services.saveRequests.size(), 1);
    QCOMPARE(FolderEntries(m_dir->path()), files);
    // The store before the file dialog stands.
    QCOMPARE(record.nByteSwap, 3);
    QCOMPARE(record.nTabIndex, 0);
    QVERIFY(services.messages.isEmpty());
}

void TestSettingCommands::saveSetFailure_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("folder missing") << "missing/copy.qiv";
    QTest::newRow("target is a folder") << "folder.qiv";
    QTest::newRow("parent is a file") << "start.qiv/copy.qiv";
}

void TestSettingCommands::saveSetFailure() {
    QFETCH(QString, target);
    const QString start = WriteSettings("start.qiv");
    QVERIFY(QDir().mkpath(Path("folder.qiv")));
    const StartFiles startFiles = StartOn(start);
    const QStringList files = FolderEntries(m_dir->path());
    ScriptedServices services;
    services.saveAnswer = Path(target);
    bool stayedOpen = false;
    RunMainDialog(startFiles, services, [&](COrvaneDlg& dlg, SettingMIPIAdvDlg&) {
        Click(dlg, IDC_SAVE_SET);
        stayedOpen = dlg.isVisible() && dlg.result() == 0;
    });
    QVERIFY(stayedOpen);
    QCOMPARE(services.messages.size(), 1);
    QVERIFY2(services.messages[0].text.startsWith(QStringLiteral("Error: Setting File Save Failed\n")),
             qPrintable(services.messages[0].text));
    QVERIFY(services.messages[0].text.section(QLatin1Char('\n'), 1).trimmed().size() > 0);
    QCOMPARE(FolderEntries(m_dir->path()), files);
    QVERIFY(FolderEntries(Path("folder.qiv")).isEmpty());
}

void TestSettingCommands::restoreSetOfABadFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // empty: the file does not exist
    QTest::newRow("missing file") << "missing.qiv" << QByteArray();
    QTest::newRow("not a settings file") << "text.qiv" << QByteArray("hello\n");
    QTest::newRow("unknown key") << "key.qiv" << QByteArray("[Timing]\nVSSQ = 1\n");
    QTest::newRow("value beyond 32 bits") << "big.qiv" << QByteArray("[Timing]\nVSSP = 99999999999\n");
}

// The form and the record stay as they were; the next edit goes on from there.
void TestSettingCommands::restoreSetOfABadFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    if (!content.isEmpty()) QVERIFY(WriteFile(Path(name), content));
    const StartFiles startFiles = StartOn(WriteSettings("start.qiv"));
    ScriptedServices services;
    services.openAnswer = Path(name);
    QStringList viewBefore, viewAfter;
    QByteArray recordBefore, recordAfter;
    RunMainDialog(startFiles, services, [&](COrvaneDlg& dlg, SettingMIPIAdvDlg& page) {
        Type(page, IDC_HSPP, QStringLiteral("3000"));
        page.Combo(IDC_PIXEL_FORMAT)->SetCurSel(6);
        viewBefore = PageView(page);
        recordBefore = Bytes(*dlg.m_pSetting);
        Click(dlg, IDC_RESTORE_SET);
        viewAfter = PageView(page);
        recordAfter = Bytes(*dlg.m_pSetting);
        QCOMPARE(dlg.result(), 0);
    });
    QCOMPARE(services.openRequests.size(), 1);
    QCOMPARE(services.openRequests[0].filter, QStringLiteral("QIV Setting File (*.qiv)"));
    QCOMPARE(services.messages.size(), 1);
    const QStringList lines = services.messages[0].text.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Error: Setting File Open Failed"));
    QVERIFY2(lines.size() > 1 && !lines[1].trimmed().isEmpty(), qPrintable(services.messages[0].text));
    QCOMPARE(viewAfter, viewBefore);
    QCOMPARE(recordAfter, recordBefore);
}

void TestSettingCommands::restoreSetThenCancelOrApply_data() {
    QTest::addColumn<bool>("apply");
    QTest::newRow("then Cancel") << false;
    QTest::newRow("then Apply") << true;
}

// A good file reloads the page; the record is the form stored once more, so
// values the form cannot show come back changed. Cancel afterwards leaves the
// start-up file alone; Apply saves the restored values into it.
void TestSettingCommands::restoreSetThenCancelOrApply() {
    QFETCH(bool, apply);
    const QString start = WriteSettings("start.qiv");
    const QByteArray startBytes = ReadAll(start);
    const QString other = WriteSettings("other.qiv", [](sQIVSettingInfo2& r) {
        r.nPixelFormat = 7;
        r.nActiveWidth = 1920;
        r.nDEPP = 1280;
        r.nHSPP = 3000;
        r.dDataRateMbps = 777.0;
        r.nByteSwap = 2;
        r.nExtSyncMode = 0x7FF;
        r.nFrameWidth = 1;
    });
    const StartFiles startFiles = StartOn(start);
    ScriptedServices services;
    services.openAnswer = other;
    sQIVSettingInfo2 restored{};
    QByteArray freshStore;
    QStringList view;
    const int code = RunMainDialog(startFiles, services, [&](COrvaneDlg& dlg, SettingMIPIAdvDlg& page) {
        Click(dlg, IDC_RESTORE_SET);
        restored = *dlg.m_pSetting;
        view = PageView(page);
        page.Recalculate();
        freshStore = Bytes(*dlg.m_pSetting);
        if (apply)
            Click(dlg, IDC_APPLY);
        else
            QTest::keyClick(page.GetDlgItem(IDC_VSSP), Qt::Key_Escape);
    });
    QVERIFY(services.messages.isEmpty());
    QCOMPARE(Bytes(restored), freshStore);
    QCOMPARE(restored.nPixelFormat, 7);
    QCOMPARE(restored.nActiveWidth, 1280);
    QCOMPARE(restored.nHSPP, 3000);
    QCOMPARE(restored.nFrameWidth, 64 + 3000);
    QCOMPARE(restored.dDataRateMbps, 800.0);
    QCOMPARE(restored.nExtSyncMode, 0x333);
    QCOMPARE(view.value(0), QStringLiteral("1280"));  // Width follows DEPP
    QVERIFY(view.contains(QStringLiteral("Raw8(16bpp)")));
    QVERIFY(view.contains(QStringLiteral("D1,D0,D3,D2")));
    QVERIFY(view.contains(QStringLiteral("3064")));
    if (apply) {
        QCOMPARE(code, tk::IDOK);
        QCOMPARE(ReadAll(start), Formatted(restored));
    } else {
        QCOMPARE(code, tk::IDCANCEL);
        QCOMPARE(ReadAll(start), startBytes);
    }
}

// The real Qt file dialogs, opened in the folder of the settings files: a
// name typed without extension is saved with ".qiv"; the open dialog reads
// the file back.
void TestSettingCommands::realFileDialogs() {
    const QString start = WriteSettings("start.qiv");
    const StartFiles startFiles = StartOn(start);
    const QString previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    ScriptedServices services;
    services.realFileDialogs = true;
    bool typedSave = false;
    bool typedOpen = false;
    const auto typeIntoFileDialog = [](const QString& name, bool* typed) {
        QTimer::singleShot(0, [name, typed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* confirm =
                buttons ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                          : QDialogButtonBox::Open)
                        : nullptr;
            if (edit && confirm) {
                edit->setFocus();
                QTest::keyClicks(edit, name);
                // The dialog reads its folder in the background: the operator
                // confirms once it offers to save or open the file.
                const QString offer = dialog->acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("Save")
                                                                                       : QStringLiteral("Open");
                const bool ready = QTest::qWaitFor(
                    [confirm, offer] { return confirm->isEnabled() && confirm->text().remove(QLatin1Char('&')) == offer; },
                    2000);
                if (!ready) qWarning("the file dialog offers \"%s\"", qPrintable(confirm->text()));
                QTest::mouseClick(confirm, Qt::LeftButton);
                *typed = !dialog->isVisible();
            }
            if (dialog->isVisible()) dialog->reject();
        });
    };
    sQIVSettingInfo2 saved{};
    RunMainDialog(startFiles, services, [&](COrvaneDlg& dlg, SettingMIPIAdvDlg& page) {
        Type(page, IDC_HSPP, QStringLiteral("4321"));
        typeIntoFileDialog(QStringLiteral("typed"), &typedSave);
        Click(dlg, IDC_SAVE_SET);
        saved = *dlg.m_pSetting;

        Type(page, IDC_HSPP, QStringLiteral("1234"));
        typeIntoFileDialog(QStringLiteral("typed.qiv"), &typedOpen);
        Click(dlg, IDC_RESTORE_SET);
        QCOMPARE(Text(page, IDC_HSPP), QStringLiteral("4321"));
    });
    QDir::setCurrent(previousFolder);
    QVERIFY(typedSave);
    QVERIFY(typedOpen);
    QVERIFY(services.messages.isEmpty());
    QVERIFY(QFileInfo::exists(Path("typed.qiv")));
    QVERIFY(!QFileInfo::exists(Path("typed")));
    QCOMPARE(ReadAll(Path("typed.qiv")), Formatted(saved));
    QCOMPARE(saved.nHSPP, 4321);
}

void TestSettingCommands::saveSetAsksBeforeReplacing_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("No: nothing is written") << false;
    QTest::newRow("Yes: the file is replaced") << true;
}

// SAVE SET onto a file that exists, through the real file dialog: the dialog
// asks first, and only Yes replaces the file.
void TestSettingCommands::saveSetAsksBeforeReplacing() {
    QFETCH(bool, replace);
    const QString start = WriteSettings("start.qiv");
    const QByteArray before = "[Timing]\nVSSP = 7\n";
    QVERIFY(WriteFile(Path("taken.qiv"), before));
    const StartFiles startFiles = StartOn(start);
    ScriptedServices services;
    services.realFileDialogs = true;

    QString question;
    bool fileDialogLeftOpen = false;
    // The question is a modal box of its own, run from inside the file
    // dialog's Save: answered from a timer started before Save is clicked.
    const auto answer = [&question, replace] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        question = box->text();
        QAbstractButton* button = box->button(replace ? QMessageBox::Yes : QMessageBox::No);
        if (button) QTest::mouseClick(button, Qt::LeftButton);
        if (box->isVisible()) box->reject();
    };
    QTimer::singleShot(0, [&, this] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (edit && save) {
            // The dialog opens in the folder it was last in, which an earlier
            // test may have left.
            dialog->setDirectory(m_dir->path());
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("taken.qiv"));
            if (!QTest::qWaitFor([save] { return save->isEnabled(); }, 2000)) qWarning("Save stays disabled");
            // The name box offers the existing file in a completion list,
            // which would take a mouse click for itself.
            if (QCompleter* completer = edit->completer()) completer->popup()->hide();
            QTimer::singleShot(0, answer);
            QTest::mouseClick(save, Qt::LeftButton);
            fileDialogLeftOpen = dialog->isVisible();
        }
        if (dialog->isVisible()) dialog->reject();
    });
    sQIVSettingInfo2 shown{};
    RunMainDialog(startFiles, services, [&](COrvaneDlg& dlg, SettingMIPIAdvDlg& page) {
        Type(page, IDC_HSPP, QStringLiteral("4321"));
        Click(dlg, IDC_SAVE_SET);
        shown = *dlg.m_pSetting;
    });
    QVERIFY2(question.contains(QStringLiteral("taken.qiv")) && question.contains(QStringLiteral("already exists")),
             qPrintable(question));
    QVERIFY(services.messages.isEmpty());
    QCOMPARE(fileDialogLeftOpen, !replace);
    QCOMPARE(ReadAll(Path("taken.qiv")), replace ? Formatted(shown) : before);
    QCOMPARE(shown.nHSPP, 4321);
    QCOMPARE(FolderEntries(m_dir->path()), (QStringList{"start.qiv", "taken.qiv"}));
}

QTEST_MAIN(TestSettingCommands)
#include "tst_settingcommands.moc"

// Numbers do not follow the user's locale: under German formatting (decimal
// comma) the page still shows 148.500000 and 60.000, reads them back as 148.5
// and 60, and a saved settings file is byte for byte the one written under
// the C locale. CTest runs this test with LC_ALL=de_DE.UTF-8.
#include "QIVSettingHelper.h"
#include "SaveRecords.h"
#include "TestFiles.h"
#include "SettingMIPIAdvDlg.h"
#include "resource.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cstdio>

using testsupport::ReadAll;

class TestLocale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageShowsPointDecimals();
    void savedFileDoesNotDependOnLocale();
};

// The test means something only when the process really formats with a
// decimal comma; a missing locale fails here instead of passing unseen.
void TestLocale::initTestCase() {
    QCOMPARE(qEnvironmentVariable("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    QVERIFY2(QByteArray(text) == "1,5",
             "the C library does not format German numbers: is de_DE.UTF-8 installed (scripts/setup.sh)?");
}

void TestLocale::pageShowsPointDecimals() {
    // 2200 x 2475000 PCLK at 148.5 MHz: 60 frames per second.
    CQIVSettingHelper setting;
    setting.nHSIP = 200;
    setting.nHSPP = 2000;
    setting.nVSSP = 475000;
    setting.nVSPP = 2000000;
    setting.dPclkMHz = 148.5;
    setting.dDataRateMbps = 800.0;
    SettingMIPIAdvDlg page;
    page.Create(nullptr);
    page.m_pSetting = &setting;
    page.InitPage();

    const auto selected = [&page](int id) {
        tk::ComboBox* list = page.Combo(id);
        return list->GetCurSel() < 0 ? QStringLiteral("<none>") : list->GetLBText(list->GetCurSel());
    };
    QCOMPARE(selected(IDC_PARALLEL_PCLK), QStringLiteral("148.500000"));
    QCOMPARE(selected(IDC_DATA_RATE), QStringLiteral("800.000"));
    QCOMPARE(page.GetDlgItemText(IDC_FPS), QStringLiteral("60.000"));

    // A live edit reads the list texts back and shows the library's rate.
    page.Edit(IDC_HSPP)->SetText(QStringLiteral("2000"));
    QCOMPARE(setting.dPclkMHz, 148.5);
    QCOMPARE(setting.dDataRateMbps, 800.0);
    QCOMPARE(page.GetDlgItemText(IDC_FRAME_WIDTH), QStringLiteral("2200"));
    QCOMPARE(page.GetDlgItemText(IDC_FPS), QStringLiteral("60.000"));
}

// The same record saved by a process under C and one under German formatting,
// and by this (German) process itself.
void TestLocale::savedFileDoesNotDependOnLocale() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray files[2];
    const char* locales[2] = {"C", "de_DE.UTF-8"};
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath(QStringLiteral("saved-%1.qiv").arg(i));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locales[i]));
        QProcess helper;
        helper.setProcessEnvironment(environment);
        helper.start(QStringLiteral(ORVANE_SAVE_HELPER), {QStringLiteral("save"), QStringLiteral("A"), path});
        QVERIFY(helper.waitForFinished(60000));
        QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
                 helper.readAllStandardError().constData());
        files[i] = ReadAll(path);
    }
    QVERIFY2(files[0].contains("PclkMHz = 148.5\n") && files[0].contains("DataRateMbps = 1234.5\n"),
             files[0].constData());
    QCOMPARE(files[1], files[0]);

    const QString own = dir.filePath(QStringLiteral("own.qiv"));
    QCOMPARE(reliability::RecordA().SaveTo(QFile::encodeName(own).constData()), 0);
    QCOMPARE(ReadAll(own), files[0]);

    CQIVSettingHelper loaded;
    QCOMPARE(loaded.LoadFrom(QFile::encodeName(own).constData(), nullptr, 0), 0);
    QCOMPARE(testsupport::Bytes(loaded), testsupport::Bytes(reliability::RecordA()));
}

QTEST_MAIN(TestLocale)
#include "tst_locale.moc"

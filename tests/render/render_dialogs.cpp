// Renders every dialog of the program to PNG files, the way a person sees
// them, without a display: render_dialogs <output folder> [settings file].
#include "CAboutDlg.h"
#include "COrvaneApp.h"
#include "COrvaneDlg.h"
#include "SettingMIPIAdvDlg.h"
#include "resource.h"
#include "tk_services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// Shows each modal dialog, grabs it, and closes it with Cancel.
class GrabbingServices : public tk::QtServices {
public:
    explicit GrabbingServices(QString folder) : m_folder(std::move(folder)) {}
    int RunModal(tk::Dialog& dialog) override {
        dialog.show();
        QApplication::processEvents();
        const QString name = NameOf(dialog.TemplateId());
        dialog.grab().save(QDir(m_folder).filePath(name + ".png"));
        if (dialog.TemplateId() == IDD_ORVANE_DIALOG) {
            // The generator and the About box open from the main dialog.
            auto* page = dialog.findChild<SettingMIPIAdvDlg*>();
            if (page) page->OnBnClickedEasyTimingGenerator();
            dialog.OnSysCommand(IDM_ABOUTBOX, 0);
        }
        return tk::IDCANCEL;
    }
    void MessageBox(QWidget*, const QString& text, const QString&, tk::Icon) override {
        qWarning("message: %s", qPrintable(text));
    }

private:
    static QString NameOf(int id) {
        switch (id) {
        case IDD_ORVANE_DIALOG: return "main";
        case IDD_ABOUTBOX: return "about";
        case IDD_MIPI_TIMING_GENERATOR: return "generator";
        default: return QString::number(id);
        }
    }
    QString m_folder;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    theApp.m_strSettingPath = argc > 2 ? argv[2] : "";
    theApp.m_strDefaultPath = theApp.m_strSettingPath;
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    GrabbingServices services(folder);
    tk::SetServices(&services);
    {
        COrvaneDlg dlg;
        dlg.DoModal();
    }
    tk::SetServices(nullptr);
    return 0;
}

#include "COrvaneApp.h"

#include "COrvaneDlg.h"
#include "tk_services.h"
#include "tk_template.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

COrvaneApp theApp;

namespace {

QString FromLocal(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToLocal(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

bool COrvaneApp::InitInstance() {
    QCoreApplication::setApplicationName(QStringLiteral("orvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    QApplication::setWindowIcon(tk::AppIcon());

    m_strDefaultPath = ToLocal(QDir(QCoreApplication::applicationDirPath()).filePath(kDefaultSettingFileName));

    // Argument 1 names the settings file, in the bytes it was given; later
    // arguments have no effect.
    const std::vector<std::string>& arguments = Arguments();
    m_strSettingPath = arguments.size() < 2 ? m_strDefaultPath : arguments[1];

    // A relative path is left relative: the test and the library both resolve
    // it against the current directory.
    if (m_strSettingPath.empty() || !QFileInfo::exists(FromLocal(m_strSettingPath))) {
        m_nExitCode = -1;
        tk::services().MessageBox(nullptr,
                                  QStringLiteral("File does not exist.\r\n[%1]").arg(FromLocal(m_strSettingPath)),
                                  QStringLiteral("Orvane"), tk::Icon::Warning);
        return false;
    }

    SetRegistryKey(QStringLiteral("Halvert"));

    COrvaneDlg dlg(m_strSettingPath, m_strDefaultPath);
    if (!dlg.LoadWarning().isEmpty()) {
        tk::services().MessageBox(
            nullptr,
            QStringLiteral("The settings file could not be loaded:\n%1\n\n"
                           "The dialog shows %2. Apply will overwrite the file; "
                           "closing without Apply leaves it unchanged.")
                .arg(dlg.LoadWarning(),
                     dlg.ShowsDefaultFile()
                         ? QStringLiteral("the default settings file (%1)").arg(FromLocal(m_strDefaultPath))
                         : QStringLiteral("the built-in defaults")),
            QStringLiteral("Orvane"), tk::Icon::Warning);
    }
    const int code = dlg.DoModal();
    if (code == tk::IDOK)
        m_nExitCode = 0;
    else if (code == tk::IDCANCEL)
        m_nExitCode = -1;
    return false;
}

int COrvaneApp::ExitInstance() { return m_nExitCode; }

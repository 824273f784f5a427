// Renders every dialog of the program to PNG files, the way a person sees
// them, without a display: render_dialogs <output folder> [settings file].
//
// Besides each dialog's client area (main.png, generator.png, about.png) it
// writes each window with a caption bar drawn in the application font
// (*-window.png; on a desktop the window manager draws the caption with its
// own font, but the same fonts must hold the glyphs), the main dialog's
// context menu with its About entry (menu.png), the main dialog on its Timing
// tab (timing.png, timing-window.png), and the settings page's CSI-2 Link
// panel as loaded (link.png), with one lane picked (link-over.png) and with
// a receiver that refuses the lane count chosen (link-receiver.png), and
// the Standard Timing dialog on VIC 16 (standard.png) and on a row the device
// cannot make (standard-greyed.png).
#include "CAboutDlg.h"
#include "COrvaneDlg.h"
#include "SettingMIPIAdvDlg.h"
#include "StandardTimingDlg.h"
#include "resource.h"
#include "tk_services.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QAbstractItemView>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The window as a window manager would frame it: a caption bar with the icon
// and the title above the client area.
QImage WithCaption(QWidget& window) {
    const QPixmap client = window.grab();
    const qreal dpr = client.devicePixelRatio();
    const QFontMetrics fm(QApplication::font());
    const int bar = fm.height() + 10;
    const QSize size(client.width() / dpr, client.height() / dpr + bar);
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(0x5a, 0x6e, 0x8c));
    QPainter painter(&image);
    const int icon = fm.height();
    window.windowIcon().paint(&painter, QRect(5, 5, icon, icon));
    painter.setPen(Qt::white);
    painter.setFont(QApplication::font());
    painter.drawText(QRect(icon + 10, 0, size.width() - icon - 15, bar), Qt::AlignLeft | Qt::AlignVCenter,
                     window.windowTitle());
    painter.drawPixmap(0, bar, client);
    return image;
}

// Opens the dialog's context menu, as a right click does, and saves it.
void GrabContextMenu(QWidget& dialog, const QString& file) {
    QTimer::singleShot(0, &dialog, [file] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->grab().save(file);
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), dialog.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&dialog, &event);
}

// Shows each modal dialog, grabs it, and closes it with Cancel.
class GrabbingServices : public tk::QtServices {
public:
    explicit GrabbingServices(QString folder) : m_folder(std::move(folder)) {}
    int RunModal(tk::Dialog& dialog) override {
        dialog.show();
        QApplication::processEvents();
        if (dialog.TemplateId() == IDD_STANDARD_TIMING) ShowStandardTimings(static_cast<StandardTimingDlg&>(dialog));
        const QString name = NameOf(dialog.TemplateId());
        dialog.grab().save(QDir(m_folder).filePath(name + ".png"));
        WithCaption(dialog).save(QDir(m_folder).filePath(name + "-window.png"));
        if (dialog.TemplateId() == IDD_STANDARD_TIMING) GrabGreyedRow(static_cast<StandardTimingDlg&>(dialog));
        if (dialog.TemplateId() == IDD_ORVANE_DIALOG) {
            GrabContextMenu(dialog, QDir(m_folder).filePath("menu.png"));
            auto& main = static_cast<COrvaneDlg&>(dialog);
            const int shown = main.m_tabCtrl->GetCurSel();
            main.m_tabCtrl->SetCurSel(1);
            QApplication::processEvents();
            dialog.grab().save(QDir(m_folder).filePath("timing.png"));
            WithCaption(dialog).save(QDir(m_folder).filePath("timing-window.png"));
            main.m_tabCtrl->SetCurSel(shown);
            QApplication::processEvents();
            auto* page = dialog.findChild<SettingMIPIAdvDlg*>();
            if (page) GrabLinkPanel(*page);
            // The generator and the About box open from the main dialog.
            if (page) page->OnBnClickedEasyTimingGenerator();
            if (page) page->OnBnClickedStandardTiming();
            dialog.OnSysCommand(IDM_ABOUTBOX, 0);
        }
        return tk::IDCANCEL;
    }
    void MessageBox(QWidget*, const QString& text, const QString&, tk::Icon) override {
        qWarning("message: %s", qPrintable(text));
    }

private:
    // The catalogue's 1080p60 rows, VIC 16 selected and previewed.
    static void ShowStandardTimings(StandardTimingDlg& dialog) {
        dialog.SetDlgItemText(IDC_STD_FILTER, QStringLiteral("1080p60"));
        SelectTiming(dialog, QStringLiteral("VIC 16"));
    }

    // The same list with VIC 90 selected, which the device cannot make: the
    // status line says why.
    void GrabGreyedRow(StandardTimingDlg& dialog) {
        SelectTiming(dialog, QStringLiteral("VIC 90"));
        dialog.grab().save(QDir(m_folder).filePath("standard-greyed.png"));
    }

    static void SelectTiming(StandardTimingDlg& dialog, const QString& name) {
        auto* list = qobject_cast<QAbstractItemView*>(dialog.GetDlgItem(IDC_STD_LIST));
        const QAbstractItemModel* shown = list ? list->model() : nullptr;
        for (int i = 0; shown && i < shown->rowCount(); ++i) {
            if (shown->index(i, 0).data().toString() != name) continue;
            list->selectionModel()->setCurrentIndex(shown->index(i, 0), QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
            break;
        }
        QApplication::processEvents();
    }

    // The "CSI-2 Link" frame with a margin, as loaded and after an operator's
    // pick of one lane (which the page shows without storing it).
    void GrabLinkPanel(SettingMIPIAdvDlg& page) {
        QWidget* panel = nullptr;
        for (auto* group : page.findChildren<QGroupBox*>())
            if (group->title() == QLatin1String("CSI-2 Link")) panel = group;
        if (!panel) return;
        const QRect area = panel->geometry().adjusted(-6, -4, 6, 6);
        page.grab(area).save(QDir(m_folder).filePath("link.png"));
        tk::ComboBox* lanes = page.Combo(IDC_LANE_COUNT);
        const int before = lanes->GetCurSel();
        lanes->SetCurSel(0);
        emit lanes->picked(0);
        QApplication::processEvents();
        page.grab(area).save(QDir(m_folder).filePath("link-over.png"));
        lanes->SetCurSel(before);
        emit lanes->picked(before);

        // The STM32MP25's CSI receiver takes 1 or 2 lanes: it refuses the
        // example's 4 and offers the way out.
        tk::ComboBox* receivers = page.Combo(IDC_LINK_RECEIVER);
        const int receiver = receivers->findText(QStringLiteral("(stm32mp25-csi)"), Qt::MatchEndsWith);
        if (receiver < 0) return;
        receivers->SetCurSel(receiver);
        emit receivers->picked(receiver);
        QApplication::processEvents();
        page.grab(area).save(QDir(m_folder).filePath("link-receiver.png"));
        receivers->SetCurSel(0);
        emit receivers->picked(0);
    }

    static QString NameOf(int id) {
        switch (id) {
        case IDD_ORVANE_DIALOG: return "main";
        case IDD_ABOUTBOX: return "about";
        case IDD_MIPI_TIMING_GENERATOR: return "generator";
        case IDD_STANDARD_TIMING: return "standard";
        default: return QString::number(id);
        }
    }
    QString m_folder;
};

}  // namespace

int main(int argc, char** argv) {
    // The receivers are the built-in ones alone, and the choice made for the
    // picture is kept in a folder of this run, never the user's.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    const std::string settingPath = argc > 2 ? argv[2] : "";
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    GrabbingServices services(folder);
    {
        tk::ScopedServices installed(services);
        COrvaneDlg dlg(settingPath, settingPath);
        dlg.DoModal();
    }
    return 0;
}

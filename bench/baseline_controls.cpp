// The second start-up baseline: a bare Qt Widgets program that shows what
// Orvane's main dialog shows at start-up, built from plain Qt widgets and
// nothing else, and ends once it has been painted.
//
//   bench_baseline_controls [--size=WIDTHxHEIGHT]
//
// The dialog holds the main dialog's template (its buttons and its tab
// control) and, on the tab control, the two pages Orvane opens with: the
// settings page's template and the Timing page, whose template is empty and
// which holds one widget, the picture. Every control of those templates
// becomes one standard widget of its kind at the template's position, with
// the template's text and list entries: a QLineEdit per edit box, a QComboBox
// per list, a QCheckBox, a QPushButton per button, a QLabel, a QGroupBox per
// frame, a QTabWidget for the tab control and a QProgressBar (its text hidden)
// for the link-load bar. The controls come from the tables the build generates
// from res/templates/*.json (plain data, linked without the dialog toolkit),
// so the baseline follows the templates when they change.
//
// Left out on purpose, since they are Orvane's own work: the settings file,
// the values in the boxes, the list entries filled at run time, signal
// connections, tooltips, accessible names, tab order, focus, the window icon
// and the picture's drawing. bench_startup passes the size that
// bench_startup_orvane reported, so both programs paint the same area.
#include "resource.h"
#include "startup_probe.h"
#include "tk_dlu.h"
#include "tk_template.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <span>

namespace {

const tk::DialogData* FindTemplate(int id) {
    for (const tk::DialogData& d : tk::CompiledTemplates())
        if (d.id == id) return &d;
    std::fprintf(stderr, "bench_baseline_controls: no template %d\n", id);
    return nullptr;
}

// One standard widget per control of `tmpl`, on `parent`. Returns the tab
// control, if the template has one.
QTabWidget* AddControls(QWidget* parent, const tk::DialogData& tmpl, tk::BaseUnits units) {
    QTabWidget* tabs = nullptr;
    for (const tk::ControlData& c : std::span(tmpl.controls, tmpl.controlCount)) {
        const QString text = QString::fromUtf8(c.text);
        QRect rect = tk::DluToPixels(QRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]), units);
        QWidget* w = nullptr;
        switch (c.kind) {
        case tk::ControlKind::Edit: {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly((c.style & unsigned(tk::ControlStyle::ReadOnly)) != 0);
            if (c.style & unsigned(tk::ControlStyle::Right)) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            w = edit;
            break;
        }
        case tk::ControlKind::Combo: {
            auto* combo = new QComboBox(parent);
            for (const char* item : std::span(c.items, c.itemCount)) combo->addItem(QString::fromUtf8(item));
            rect.setHeight(tk::ClosedListHeight(rect.height(), units));
            w = combo;
            break;
        }
        case tk::ControlKind::Check:
            w = new QCheckBox(text, parent);
            break;
        case tk::ControlKind::Button:
        case tk::ControlKind::DefButton: {
            auto* button = new QPushButton(text, parent);
            button->setDefault(c.kind == tk::ControlKind::DefButton);
            w = button;
            break;
        }
        case tk::ControlKind::Label:
            w = new QLabel(text, parent);
            break;
        case tk::ControlKind::Group:
            w = new QGroupBox(text, parent);
            break;
        case tk::ControlKind::Tab:
            tabs = new QTabWidget(parent);
            w = tabs;
            break;
        case tk::ControlKind::Icon:
            w = new QLabel(parent);
            break;
        case tk::ControlKind::List:
            w = new QTreeWidget(parent);
            break;
        case tk::ControlKind::Bar: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            w = bar;
            break;
        }
        }
        w->setGeometry(rect);
    }
    return tabs;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int width = 0;
    int height = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size=", 7) == 0 && std::sscanf(argv[i] + 7, "%dx%d", &width, &height) != 2) {
            std::fprintf(stderr, "bench_baseline_controls: bad %s\n", argv[i]);
            return 2;
        }
    }
    QApplication app(argc, argv);
    const tk::DialogData* host = FindTemplate(IDD_ORVANE_DIALOG);
    const tk::DialogData* settings = FindTemplate(IDD_SETTING_MIPI_ADV);
    const tk::DialogData* timing = FindTemplate(IDD_TIMING_VIEW);
    if (!host || !settings || !timing) return 2;

    QDialog dialog;
    const QFont font = tk::TemplateFontOfSize(host->pointSize);
    dialog.setFont(font);
    dialog.setWindowTitle(QString::fromUtf8(host->caption));
    const tk::BaseUnits units = tk::BaseUnitsOf(font);
    dialog.setFixedSize(width > 0 && height > 0 ? QSize(width, height)
                                                : tk::DluToPixels(QSize(host->size[0], host->size[1]), units));

    QTabWidget* tabs = AddControls(&dialog, *host, units);
    if (!tabs) {
        std::fprintf(stderr, "bench_baseline_controls: template %d has no tab control\n", host->id);
        return 2;
    }
    // Each page joins the tab control before its controls are made: a page
    // joined later hands them the dialog's font then, and a list that sees its
    // font change builds its drop-down at once instead of when first opened.
    auto* settingsPage = new QWidget;
    tabs->addTab(settingsPage, QStringLiteral("QIV-MIPI"));
    AddControls(settingsPage, *settings, units);
    auto* timingPage = new QWidget;
    tabs->addTab(timingPage, QStringLiteral("Timing"));
    AddControls(timingPage, *timing, units);
    auto* fill = new QVBoxLayout(timingPage);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(new QWidget);  // where Orvane draws the timing picture
    startup_probe::ShowReportAndExit(dialog, 0);
}

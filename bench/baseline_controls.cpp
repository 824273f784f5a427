// The second start-up baseline: a bare Qt Widgets program that shows the same
// widgets as Orvane's main dialog at start-up, built from plain Qt widgets,
// and ends once it has been painted.
//
//   bench_baseline_controls [--size=WIDTHxHEIGHT] [--tab=INDEX]
//
// The dialog holds the main dialog's template (its buttons and its tab
// control) and, on the tab control, the two pages Orvane opens with: the
// settings page's template and the Timing page, whose template is empty and
// which holds one widget, the picture. Every control of those templates
// becomes one standard widget of its kind at the template's position, with
// the template's text: a QLineEdit per edit box, a QComboBox per list, a
// QCheckBox, a QPushButton per button, a QLabel, a QGroupBox per frame, a
// QTabWidget for the tab control and a QProgressBar, filled in part, for the
// link-load bar. The controls come from the tables the build generates from
// res/templates/*.json (plain data, linked without the dialog toolkit), so
// the baseline follows the templates when they change. The lists hold the
// entries Orvane's page shows: the template's, and for the three lists the
// page fills at run time (pixel formats, the device's pixel clocks and data
// rates) the same lists' entries. The link panel's way-out buttons are hidden,
// as the page hides them until the link check offers one. The picture paints
// what the timing picture paints, in kind and amount: a raster computed a
// pixel row at a time, traces, bold headings, a bar and lines of text.
//
// Left out on purpose, since they are Orvane's own work: the settings file,
// the values in the boxes and the selections, signal connections, tooltips,
// accessible names, tab order, focus, the window icon and the timing model
// behind the picture. bench_startup passes the size that bench_startup_orvane
// reported, so both programs paint the same area; --tab selects the page
// shown first (0, the default: the settings page; 1: the picture).
#include "QIVSettingHelper.h"
#include "QIVSettingInfo.h"
#include "TimingModel.h"
#include "resource.h"
#include "startup_probe.h"
#include "tk_dlu.h"
#include "tk_template.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTreeWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

const tk::DialogData* FindTemplate(int id) {
    for (const tk::DialogData& d : tk::CompiledTemplates())
        if (d.id == id) return &d;
    std::fprintf(stderr, "bench_baseline_controls: no template %d\n", id);
    return nullptr;
}

// The entries of the lists Orvane's settings page fills at run time; the
// template's own entries for every other list.
QStringList Entries(const tk::ControlData& c) {
    QStringList entries;
    const auto numbers = [&entries](const std::vector<double>& values, int decimals) {
        for (double v : values) entries << QString::number(v, 'f', decimals);
    };
    switch (c.id) {
    case IDC_PIXEL_FORMAT:
        for (const char* name : qiv::kPixelFormatNames) entries << QString::fromLatin1(name);
        return entries;
    case IDC_PARALLEL_PCLK:
        numbers(CQIVSettingHelper::PclkFreqList(), qiv::kPclkDecimals);
        return entries;
    case IDC_DATA_RATE:
        numbers(CQIVSettingHelper::TxClockFreqList(), qiv::kDataRateDecimals);
        return entries;
    default:
        for (const char* item : std::span(c.items, c.itemCount)) entries << QString::fromUtf8(item);
        return entries;
    }
}

// Controls Orvane's settings page hides as soon as it is built.
bool HiddenAtStart(int id) { return id == IDC_LINK_USE_RATE || id == IDC_LINK_USE_LANES; }

// A picture of the timing picture's kind and amount of drawing: a title, a
// raster the width of the page computed a pixel row at a time with its
// legend, two blocks of three square-wave traces with labels, a bar with its
// marks and a few lines of text. Its content means nothing.
class Picture : public QWidget {
public:
    Picture() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const QFontMetrics fm(font());
        const int lh = fm.height();
        const int gap = lh * 6 / 10;
        const QRect box = rect().adjusted(gap, gap, -gap, -gap);
        if (box.width() < 6 * lh || box.height() < 20 * lh) return;
        QFont bold = font();
        bold.setBold(true);
        const auto heading = [&](int y, const QString& text) {
            painter.setFont(bold);
            painter.setPen(Qt::black);
            painter.drawText(box.left(), y + fm.ascent(), text);
            painter.setFont(font());
        };
        int y = box.top();
        heading(y, QStringLiteral("Frame 4949999 PCLK: 1084.6 lines of 4564 PCLK, 30.000 fps at 148.5 MHz"));
        y += lh + gap;

        // The raster: three bands of colour whose edges move from row to row.
        heading(y, QStringLiteral("Frame map: 1085 rows, one line of 4564 PCLK each"));
        const QRect map(box.left(), y + lh, box.width(), box.height() * 4 / 10);
        QImage image(map.size(), QImage::Format_RGB32);
        const std::array<QRgb, 4> colours{qRgb(0x00, 0x72, 0xB2), qRgb(0xF2, 0xCB, 0x73), qRgb(0xD8, 0xB8, 0xCC),
                                          qRgb(0xEE, 0xEE, 0xEE)};
        for (int row = 0; row < image.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            const int hs = image.width() / 7 + row % 5;
            const int de = image.width() / 3 + (row * 3) % 11;
            for (int x = 0; x < image.width(); ++x) {
                const std::size_t band = row < image.height() / 20 ? 2 : x < hs ? 1 : x > de ? 0 : 3;
                line[x] = band == 2 && (x + row) % 6 < 2 ? qRgb(0xAA, 0x4F, 0x87) : colours[band];
            }
        }
        painter.drawImage(map, image);
        painter.drawRect(map.adjusted(0, 0, -1, -1));
        y = map.bottom() + lh / 4;
        int lx = box.left();
        for (const QString& text : {QStringLiteral("DE active 960 x 1080"), QStringLiteral("HS pulse 4500"),
                                    QStringLiteral("VS low (VSSP 45)"), QStringLiteral("no signal high")}) {
            painter.fillRect(lx, y + 2, lh - 4, lh - 4, colours[0]);
            painter.drawText(lx + lh, y + fm.ascent(), text);
            lx += lh + fm.horizontalAdvance(text) + 2 * gap;
        }
        y += lh + gap;

        // Two blocks of traces.
        const int rowH = lh * 18 / 10;
        for (int block = 0; block < 2; ++block) {
            heading(y, block == 0 ? QStringLiteral("Whole frame: PCLK 0 to 4949999")
                                  : QStringLiteral("First active line, zoomed: PCLK 1752 to 6766"));
            const QRect traces(box.left() + 3 * lh, y + lh, box.width() - 3 * lh, 3 * rowH);
            for (int i = 0; i < 3; ++i) {
                const int top = traces.top() + i * rowH + rowH / 8;
                const int bottom = traces.top() + (i + 1) * rowH - rowH / 8;
                painter.setPen(Qt::black);
                painter.drawText(box.left(), top + fm.ascent(), QStringLiteral("VS"));
                QPainterPath levels;
                const int period = 9 + 7 * i + 5 * block;
                levels.moveTo(traces.left(), bottom);
                for (int x = traces.left(); x < traces.right(); x += period) {
                    levels.lineTo(x, bottom);
                    levels.lineTo(x, top);
                    levels.lineTo(x + period / 2, top);
                    levels.lineTo(x + period / 2, bottom);
                }
                painter.setPen(QPen(QColor::fromRgb(colours[std::size_t(i)]), 2.0));
                painter.drawPath(levels);
                painter.setPen(Qt::black);
                for (int k = 0; k < 3; ++k)
                    painter.drawText(traces.left() + k * traces.width() / 3 + gap, top + fm.ascent(),
                                     QString::number(4500 + 64 * k + i));
            }
            painter.drawLine(traces.bottomLeft(), traces.bottomRight());
            painter.drawText(traces.left(), traces.bottom() + fm.ascent(), QStringLiteral("0"));
            y += lh + 3 * rowH + lh + gap;
        }

        // The bar, its marks and the lines under it.
        const QRect bar(box.left() + 3 * lh, y + rowH / 5, box.width() * 6 / 10, rowH * 6 / 10);
        painter.fillRect(bar, QColor(0xEE, 0xEE, 0xEE));
        painter.fillRect(bar.adjusted(0, 0, -bar.width() * 2 / 3, 0), QColor(0x00, 0x9E, 0x73));
        painter.setPen(Qt::black);
        painter.drawRect(bar);
        for (int mark : {6, 7}) painter.drawLine(bar.left() + bar.width() * mark / 10, bar.top() - 3,
                                                 bar.left() + bar.width() * mark / 10, bar.bottom() + 3);
        painter.drawText(box.left(), y + fm.ascent(), QStringLiteral("Link"));
        painter.drawText(bar.right() + gap, y + fm.ascent(), QStringLiteral("32.5 %  OK"));
        y += rowH;
        painter.drawText(box.left(), y + fm.ascent(),
                         QStringLiteral("4 lanes at 800.000 Mbps, line 30.734 us, burst 9.620 us, continuous clock"));
        painter.drawText(box.left(), y + lh + fm.ascent(), QStringLiteral("No findings: the timing is consistent"));
    }
};

// What the dialog holds, counted as it is built, for the runner to report.
struct Inventory {
    std::array<int, 10> kinds{};  // by tk::ControlKind
    int entries = 0;              // in all lists
    int hidden = 0;

    int Of(tk::ControlKind kind) const { return kinds[std::size_t(kind)]; }
    void Print() const {
        const auto count = [](int n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        const std::string text =
            count(Of(tk::ControlKind::Label), "label", "labels") + ", " +
            count(Of(tk::ControlKind::Edit), "edit box", "edit boxes") + ", " +
            count(Of(tk::ControlKind::Combo), "list", "lists") + " (" + count(entries, "entry", "entries") + "), " +
            count(Of(tk::ControlKind::Group), "group box", "group boxes") + ", " +
            count(Of(tk::ControlKind::Check), "check box", "check boxes") + ", " +
            count(Of(tk::ControlKind::Button) + Of(tk::ControlKind::DefButton), "button", "buttons") + ", " +
            count(Of(tk::ControlKind::Bar), "bar", "bars") + ", " +
            count(Of(tk::ControlKind::Tab), "tab control", "tab controls") + ", " +
            count(Of(tk::ControlKind::Icon), "icon", "icons") + "; " + std::to_string(hidden) +
            " of them hidden at start; the picture on the second tab";
        std::printf("inventory %s\n", text.c_str());
    }
};

// One standard widget per control of `tmpl`, on `parent`. Returns the tab
// control, if the template has one.
QTabWidget* AddControls(QWidget* parent, const tk::DialogData& tmpl, tk::BaseUnits units, Inventory& inventory) {
    QTabWidget* tabs = nullptr;
    for (const tk::ControlData& c : std::span(tmpl.controls, tmpl.controlCount)) {
        ++inventory.kinds[std::size_t(c.kind)];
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
            combo->addItems(Entries(c));
            inventory.entries += combo->count();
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
            bar->setRange(0, 3);
            bar->setValue(1);
            w = bar;
            break;
        }
        }
        w->setGeometry(rect);
        if (HiddenAtStart(c.id)) {
            w->hide();
            ++inventory.hidden;
        }
    }
    return tabs;
}

}  // namespace

int main(int argc, char** argv) {
    startup_probe::MarkMain();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int width = 0;
    int height = 0;
    int tab = 0;
    for (int i = 1; i < argc; ++i) {
        if ((std::strncmp(argv[i], "--size=", 7) == 0 && std::sscanf(argv[i] + 7, "%dx%d", &width, &height) != 2) ||
            (std::strncmp(argv[i], "--tab=", 6) == 0 && (std::sscanf(argv[i] + 6, "%d", &tab) != 1 || tab < 0 || tab > 1))) {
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

    Inventory inventory;
    QTabWidget* tabs = AddControls(&dialog, *host, units, inventory);
    if (!tabs) {
        std::fprintf(stderr, "bench_baseline_controls: template %d has no tab control\n", host->id);
        return 2;
    }
    // Each page joins the tab control before its controls are made: a page
    // joined later hands them the dialog's font then, and a list that sees its
    // font change builds its drop-down at once instead of when first opened.
    auto* settingsPage = new QWidget;
    tabs->addTab(settingsPage, QStringLiteral("QIV-MIPI"));
    AddControls(settingsPage, *settings, units, inventory);
    auto* timingPage = new QWidget;
    tabs->addTab(timingPage, QStringLiteral("Timing"));
    AddControls(timingPage, *timing, units, inventory);
    auto* fill = new QVBoxLayout(timingPage);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(new Picture);
    tabs->setCurrentIndex(tab);
    inventory.Print();
    startup_probe::ShowReportAndExit(dialog, 0);
}

// Building dialogs from templates: every control of templates 100, 102, 129
// and 131 exists, is of its kind, sits at its converted position, carries the
// name a screen reader reads and the properties the template gives it; the
// settings page's keyboard order; every control constant of resource.h names
// a control of its kind; the settings page and the generator dialog keep the
// positions of their fixed layouts; the window icon shows the pictures of its
// PNG files.
#include "resource.h"
#include "tk_dialog.h"
#include "tk_template.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

#include <algorithm>
#include <iterator>
#include <memory>

Q_DECLARE_METATYPE(tk::ControlKind)

namespace {

const QList<int> kTemplates{IDD_ABOUTBOX, IDD_ORVANE_DIALOG, IDD_SETTING_MIPI_ADV, IDD_MIPI_TIMING_GENERATOR};

// The page's keyboard order.
const QList<int> kPageTabOrder{IDC_FRAME_WIDTH, IDC_FRAME_HEIGHT, IDC_FPS, IDC_VSSP, IDC_VSPP, IDC_HSSP, IDC_HSPP,
                               IDC_HSIP, IDC_HSPR, IDC_DESP, IDC_DEPP, IDC_DEIP, IDC_DEPR, IDC_ACTIVE_WIDTH,
                               IDC_ACTIVE_HEIGHT, IDC_PIXEL_FORMAT, IDC_PARALLEL_PCLK, IDC_LANE_COUNT,
                               IDC_CONTINUOUS_CLOCK, IDC_DATA_RATE, IDC_EASY_TIMING_GENERATOR, IDC_STANDARD_TIMING,
                               IDC_SYNC_MODE,
                               IDC_SYNC_POLARITY, IDC_SYNC_STRETCH, IDC_BYTE_SWAP, IDC_LINK_RECEIVER,
                               // the link panel's way out, shown by the page only when it offers one
                               IDC_LINK_USE_RATE, IDC_LINK_USE_LANES};

// Builds a dialog from its template the way the program does: a page as a
// child of a host window, the others as windows of their own.
struct Built {
    std::unique_ptr<QWidget> host;
    tk::Dialog* dialog = nullptr;
    std::unique_ptr<tk::Dialog> window;
};

Built Build(int id) {
    Built b;
    if (tk::Template(id).window == tk::DialogWindow::Child) {
        b.host = std::make_unique<QWidget>();
        b.dialog = new tk::Dialog(id);
        b.dialog->Create(b.host.get());
    } else {
        b.window = std::make_unique<tk::Dialog>(id);
        b.window->Create(nullptr);
        b.dialog = b.window.get();
    }
    return b;
}

tk::BaseUnits UnitsOf(const QWidget& dialog) {
    const QFontMetrics fm(dialog.font());
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, fm.ascent() + fm.descent()};
}

bool IsKind(const QWidget* w, tk::ControlKind kind) {
    switch (kind) {
    case tk::ControlKind::Edit: return qobject_cast<const tk::EditBox*>(w);
    case tk::ControlKind::Combo: return qobject_cast<const tk::ComboBox*>(w);
    case tk::ControlKind::Check: return qobject_cast<const tk::CheckBox*>(w);
    case tk::ControlKind::Bar: return qobject_cast<const tk::LevelBar*>(w);
    case tk::ControlKind::List: return qobject_cast<const tk::ListView*>(w);
    case tk::ControlKind::Button:
    case tk::ControlKind::DefButton: {
        auto* button = qobject_cast<const QPushButton*>(w);
        return button && button->isDefault() == (kind == tk::ControlKind::DefButton);
    }
    case tk::ControlKind::Label: return qobject_cast<const QLabel*>(w);
    case tk::ControlKind::Group: return qobject_cast<const QGroupBox*>(w);
    case tk::ControlKind::Tab: return qobject_cast<const tk::TabControl*>(w);
    case tk::ControlKind::Icon: {
        auto* label = qobject_cast<const QLabel*>(w);
        return label && !label->pixmap().isNull();
    }
    }
    return false;
}

QString TextOf(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
    return {};
}

// The geometry the template asks for; a combo's template height includes its
// dropped-down list, so only x, y and width are compared for combos.
bool AtPosition(const QWidget* w, const tk::ControlTemplate& ct, tk::BaseUnits units) {
    const QRect expected = tk::DluToPixels(ct.rect, units);
    const QRect actual = w->geometry();
    if (ct.kind == tk::ControlKind::Combo)
        return actual.x() == expected.x() && actual.y() == expected.y() && actual.width() == expected.width();
    return actual == expected;
}

QString AccessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Ids of the focusable widgets met when walking the focus chain from `start`
// once round, as the Tab key visits them.
QList<int> TabWalk(const tk::Dialog& dialog, QWidget* start) {
    QHash<QWidget*, int> ids;
    for (const tk::ControlTemplate& ct : tk::Template(dialog.TemplateId()).controls)
        if (ct.id >= 0) ids.insert(dialog.GetDlgItem(ct.id), ct.id);
    QList<int> order;
    QWidget* w = start;
    do {
        const bool tabStop = (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() &&
                             dialog.isAncestorOf(w) && w->isVisibleTo(&dialog);
        if (tabStop) order << ids.value(w, -1);
        w = w->nextInFocusChain();
    } while (w != start && order.size() <= 100);
    return order;
}

// Every control constant of resource.h, with the template that holds it and
// the kind of control it is.
struct ConstantRow {
    int templateId;
    int controlId;
    tk::ControlKind kind;
    const char* name;
};
using K = tk::ControlKind;
const ConstantRow kConstants[] = {
    {IDD_ABOUTBOX, tk::IDOK, K::DefButton, "tk::IDOK"},
    {IDD_ORVANE_DIALOG, IDC_SAVE_SET, K::Button, "IDC_SAVE_SET"},
    {IDD_ORVANE_DIALOG, IDC_RESTORE_SET, K::Button, "IDC_RESTORE_SET"},
    {IDD_ORVANE_DIALOG, IDC_APPLY, K::DefButton, "IDC_APPLY"},
    {IDD_ORVANE_DIALOG, IDC_TAB, K::Tab, "IDC_TAB"},
    {IDD_SETTING_MIPI_ADV, IDC_DATA_RATE, K::Combo, "IDC_DATA_RATE"},
    {IDD_SETTING_MIPI_ADV, IDC_PARALLEL_PCLK, K::Combo, "IDC_PARALLEL_PCLK"},
    {IDD_SETTING_MIPI_ADV, IDC_ACTIVE_WIDTH, K::Edit, "IDC_ACTIVE_WIDTH"},
    {IDD_SETTING_MIPI_ADV, IDC_ACTIVE_HEIGHT, K::Edit, "IDC_ACTIVE_HEIGHT"},
    {IDD_SETTING_MIPI_ADV, IDC_FRAME_WIDTH, K::Edit, "IDC_FRAME_WIDTH"},
    {IDD_SETTING_MIPI_ADV, IDC_FRAME_HEIGHT, K::Edit, "IDC_FRAME_HEIGHT"},
    {IDD_SETTING_MIPI_ADV, IDC_FRAME_HEIGHT_LABEL, K::Label, "IDC_FRAME_HEIGHT_LABEL"},
    {IDD_SETTING_MIPI_ADV, IDC_FPS, K::Edit, "IDC_FPS"},
    {IDD_SETTING_MIPI_ADV, IDC_EASY_TIMING_GENERATOR, K::Button, "IDC_EASY_TIMING_GENERATOR"},
    {IDD_SETTING_MIPI_ADV, IDC_CONTINUOUS_CLOCK, K::Check, "IDC_CONTINUOUS_CLOCK"},
    {IDD_SETTING_MIPI_ADV, IDC_SYNC_MODE, K::Combo, "IDC_SYNC_MODE"},
    {IDD_SETTING_MIPI_ADV, IDC_SYNC_POLARITY, K::Combo, "IDC_SYNC_POLARITY"},
    {IDD_SETTING_MIPI_ADV, IDC_SYNC_STRETCH, K::Combo, "IDC_SYNC_STRETCH"},
    {IDD_SETTING_MIPI_ADV, IDC_BYTE_SWAP, K::Combo, "IDC_BYTE_SWAP"},
    {IDD_SETTING_MIPI_ADV, IDC_LANE_COUNT, K::Combo, "IDC_LANE_COUNT"},
    {IDD_SETTING_MIPI_ADV, IDC_PIXEL_FORMAT, K::Combo, "IDC_PIXEL_FORMAT"},
    {IDD_SETTING_MIPI_ADV, IDC_VSSP, K::Edit, "IDC_VSSP"},
    {IDD_SETTING_MIPI_ADV, IDC_VSPP, K::Edit, "IDC_VSPP"},
    {IDD_SETTING_MIPI_ADV, IDC_HSSP, K::Edit, "IDC_HSSP"},
    {IDD_SETTING_MIPI_ADV, IDC_HSPP, K::Edit, "IDC_HSPP"},
    {IDD_SETTING_MIPI_ADV, IDC_HSIP, K::Edit, "IDC_HSIP"},
    {IDD_SETTING_MIPI_ADV, IDC_HSPR, K::Edit, "IDC_HSPR"},
    {IDD_SETTING_MIPI_ADV, IDC_DESP, K::Edit, "IDC_DESP"},
    {IDD_SETTING_MIPI_ADV, IDC_DEPP, K::Edit, "IDC_DEPP"},
    {IDD_SETTING_MIPI_ADV, IDC_DEIP, K::Edit, "IDC_DEIP"},
    {IDD_SETTING_MIPI_ADV, IDC_DEPR, K::Edit, "IDC_DEPR"},
    {IDD_SETTING_MIPI_ADV, IDC_LINK_LOAD_BAR, K::Bar, "IDC_LINK_LOAD_BAR"},
    {IDD_SETTING_MIPI_ADV, IDC_LINK_LOAD, K::Label, "IDC_LINK_LOAD"},
    {IDD_SETTING_MIPI_ADV, IDC_LINK_VERDICT, K::Label, "IDC_LINK_VERDICT"},
    {IDD_SETTING_MIPI_ADV, IDC_LINK_LINE_TIME, K::Label, "IDC_LINK_LINE_TIME"},
    {IDD_SETTING_MIPI_ADV, IDC_LINK_BURST_TIME, K::Label, "IDC_LINK_BURST_TIME"},
    {IDD_SETTING_MIPI_ADV, IDC_LINK_FINDING, K::Label, "IDC_LINK_FINDING"},
    {IDD_SETTING_MIPI_ADV, IDC_STANDARD_TIMING, K::Button, "IDC_STANDARD_TIMING"},
    {IDD_SETTING_MIPI_ADV, IDC_LINK_USE_RATE, K::Button, "IDC_LINK_USE_RATE"},
    {IDD_SETTING_MIPI_ADV, IDC_LINK_USE_LANES, K::Button, "IDC_LINK_USE_LANES"},
    {IDD_SETTING_MIPI_ADV, IDC_LINK_RECEIVER, K::Combo, "IDC_LINK_RECEIVER"},
    {IDD_SETTING_MIPI_ADV, IDC_LINK_RECEIVER_TEXT, K::Label, "IDC_LINK_RECEIVER_TEXT"},
    {IDD_MIPI_TIMING_GENERATOR, IDC_GEN_WIDTH, K::Edit, "IDC_GEN_WIDTH"},
    {IDD_MIPI_TIMING_GENERATOR, IDC_GEN_HEIGHT, K::Edit, "IDC_GEN_HEIGHT"},
    {IDD_MIPI_TIMING_GENERATOR, IDC_PIXEL_FORMAT, K::Combo, "IDC_PIXEL_FORMAT"},
    {IDD_MIPI_TIMING_GENERATOR, IDC_GEN_FRAME_RATE, K::Edit, "IDC_GEN_FRAME_RATE"},
    {IDD_MIPI_TIMING_GENERATOR, IDC_GEN_VBLANK, K::Edit, "IDC_GEN_VBLANK"},
    {IDD_MIPI_TIMING_GENERATOR, tk::IDOK, K::DefButton, "tk::IDOK"},
    {IDD_MIPI_TIMING_GENERATOR, tk::IDCANCEL, K::Button, "tk::IDCANCEL"},
    {IDD_MIPI_TIMING_GENERATOR, IDC_SEPARATE_HS_DE, K::Check, "IDC_SEPARATE_HS_DE"},
    {IDD_STANDARD_TIMING, IDC_STD_SOURCE, K::Combo, "IDC_STD_SOURCE"},
    {IDD_STANDARD_TIMING, IDC_PIXEL_FORMAT, K::Combo, "IDC_PIXEL_FORMAT"},
    {IDD_STANDARD_TIMING, IDC_STD_FILTER_LABEL, K::Label, "IDC_STD_FILTER_LABEL"},
    {IDD_STANDARD_TIMING, IDC_STD_FILTER, K::Edit, "IDC_STD_FILTER"},
    {IDD_STANDARD_TIMING, IDC_STD_MAKEABLE_ONLY, K::Check, "IDC_STD_MAKEABLE_ONLY"},
    {IDD_STANDARD_TIMING, IDC_STD_OPEN, K::Button, "IDC_STD_OPEN"},
    {IDD_STANDARD_TIMING, IDC_STD_MODELINE_LABEL, K::Label, "IDC_STD_MODELINE_LABEL"},
    {IDD_STANDARD_TIMING, IDC_STD_MODELINE, K::Edit, "IDC_STD_MODELINE"},
    {IDD_STANDARD_TIMING, IDC_STD_WIDTH_LABEL, K::Label, "IDC_STD_WIDTH_LABEL"},
    {IDD_STANDARD_TIMING, IDC_STD_WIDTH, K::Edit, "IDC_STD_WIDTH"},
    {IDD_STANDARD_TIMING, IDC_STD_HEIGHT_LABEL, K::Label, "IDC_STD_HEIGHT_LABEL"},
    {IDD_STANDARD_TIMING, IDC_STD_HEIGHT, K::Edit, "IDC_STD_HEIGHT"},
    {IDD_STANDARD_TIMING, IDC_STD_FPS_LABEL, K::Label, "IDC_STD_FPS_LABEL"},
    {IDD_STANDARD_TIMING, IDC_STD_FPS, K::Edit, "IDC_STD_FPS"},
    {IDD_STANDARD_TIMING, IDC_STD_LOAD_LABEL, K::Label, "IDC_STD_LOAD_LABEL"},
    {IDD_STANDARD_TIMING, IDC_STD_LOAD_LIMIT, K::Edit, "IDC_STD_LOAD_LIMIT"},
    {IDD_STANDARD_TIMING, IDC_STD_STATUS, K::Label, "IDC_STD_STATUS"},
    {IDD_STANDARD_TIMING, IDC_STD_LIST, K::List, "IDC_STD_LIST"},
    {IDD_STANDARD_TIMING, IDC_STD_PREVIEW, K::Group, "IDC_STD_PREVIEW"},
    {IDD_STANDARD_TIMING, IDC_STD_VERDICT, K::Label, "IDC_STD_VERDICT"},
    {IDD_STANDARD_TIMING, IDC_STD_FORMULA_LABEL, K::Label, "IDC_STD_FORMULA_LABEL"},
    {IDD_STANDARD_TIMING, IDC_STD_FORMULA, K::Combo, "IDC_STD_FORMULA"},
    {IDD_STANDARD_TIMING, tk::IDOK, K::DefButton, "tk::IDOK"},
    {IDD_STANDARD_TIMING, tk::IDCANCEL, K::Button, "tk::IDCANCEL"},
};

// The fixed layouts of the settings page (its original controls: the
// CSI-2 link group below them is this program's own) and of the generator
// dialog, in dialog units. The template must say the same and the built
// widgets must stand there; a combo's height includes its dropped-down list.
struct PinnedRow {
    int templateId;
    tk::ControlKind kind;
    int controlId;      // -1: found by kind, text and rectangle
    const char* text;   // for controls without an id
    int rect[4];
};
const PinnedRow kPinned[] = {
    {IDD_SETTING_MIPI_ADV, K::Group, -1, "Active Video Setting", {6, 12, 120, 43}},
    {IDD_SETTING_MIPI_ADV, K::Group, -1, "Output information", {6, 64, 120, 58}},
    {IDD_SETTING_MIPI_ADV, K::Group, -1, "External Sync Mode", {6, 126, 120, 60}},
    {IDD_SETTING_MIPI_ADV, K::Group, -1, "MIPI CSI-2 Setting", {6, 192, 120, 108}},
    {IDD_SETTING_MIPI_ADV, K::Group, -1, "Video Timing Setting", {132, 0, 138, 174}},
    {IDD_SETTING_MIPI_ADV, K::Group, -1, "Byte Swap", {132, 174, 138, 30}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_ACTIVE_WIDTH, "", {46, 25, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Width", {14, 26, 20, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {100, 28, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_ACTIVE_HEIGHT, "", {46, 39, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Height", {14, 39, 23, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Line", {100, 41, 14, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_FRAME_WIDTH, "", {63, 78, 39, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Frame Width", {14, 79, 42, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {105, 79, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_FRAME_HEIGHT, "", {63, 91, 39, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, IDC_FRAME_HEIGHT_LABEL, "Frame Height", {14, 94, 48, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {105, 94, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_FPS, "", {63, 105, 39, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "FPS", {14, 107, 13, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "fps", {105, 107, 11, 8}},
    {IDD_SETTING_MIPI_ADV, K::Combo, IDC_SYNC_MODE, "", {60, 138, 60, 78}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Mode:", {17, 140, 21, 8}},
    {IDD_SETTING_MIPI_ADV, K::Combo, IDC_SYNC_POLARITY, "", {60, 153, 60, 78}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Polarity:", {18, 156, 28, 8}},
    {IDD_SETTING_MIPI_ADV, K::Combo, IDC_SYNC_STRETCH, "", {60, 168, 60, 78}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Stretch:", {17, 171, 27, 8}},
    {IDD_SETTING_MIPI_ADV, K::Combo, IDC_PIXEL_FORMAT, "", {15, 212, 104, 112}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Pixel Format:", {12, 204, 43, 8}},
    {IDD_SETTING_MIPI_ADV, K::Combo, IDC_DATA_RATE, "", {18, 236, 81, 105}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Data Rate:", {12, 228, 36, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Mbps", {102, 240, 18, 8}},
    {IDD_SETTING_MIPI_ADV, K::Combo, IDC_LANE_COUNT, "", {42, 264, 54, 72}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Lane Count:", {12, 252, 40, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Lane", {102, 264, 19, 8}},
    {IDD_SETTING_MIPI_ADV, K::Check, IDC_CONTINUOUS_CLOCK, "", {12, 282, 108, 12}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_VSSP, "", {172, 10, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "VSSP", {140, 12, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {226, 14, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_VSPP, "", {172, 23, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "VSPP", {140, 25, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {226, 26, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_HSSP, "", {172, 36, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "HSSP", {140, 38, 18, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {226, 39, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_HSPP, "", {172, 49, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "HSPP", {140, 51, 18, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {226, 52, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_HSIP, "", {172, 62, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "HSIP", {140, 63, 16, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {226, 65, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_HSPR, "", {172, 75, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "HSPR", {140, 76, 18, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Repeat", {226, 78, 24, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_DESP, "", {172, 88, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "DESP", {140, 89, 18, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {226, 91, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_DEPP, "", {172, 100, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "DEPP", {140, 102, 18, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {226, 104, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_DEIP, "", {172, 113, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "DEIP", {140, 115, 16, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "PCLK", {226, 118, 17, 8}},
    {IDD_SETTING_MIPI_ADV, K::Edit, IDC_DEPR, "", {172, 126, 50, 12}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "DEPR", {140, 127, 18, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Repeat", {226, 129, 24, 8}},
    {IDD_SETTING_MIPI_ADV, K::Combo, IDC_PARALLEL_PCLK, "", {150, 156, 80, 108}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "Parallel PCLK", {138, 144, 54, 8}},
    {IDD_SETTING_MIPI_ADV, K::Label, -1, "MHz", {240, 162, 18, 8}},
    {IDD_SETTING_MIPI_ADV, K::Button, IDC_EASY_TIMING_GENERATOR, "", {144, 210, 108, 18}},
    {IDD_SETTING_MIPI_ADV, K::Combo, IDC_BYTE_SWAP, "", {150, 186, 108, 90}},
    {IDD_MIPI_TIMING_GENERATOR, K::Edit, IDC_GEN_WIDTH, "", {78, 12, 60, 15}},
    {IDD_MIPI_TIMING_GENERATOR, K::Edit, IDC_GEN_HEIGHT, "", {162, 12, 66, 15}},
    {IDD_MIPI_TIMING_GENERATOR, K::Combo, IDC_PIXEL_FORMAT, "", {78, 30, 96, 84}},
    {IDD_MIPI_TIMING_GENERATOR, K::Edit, IDC_GEN_FRAME_RATE, "", {78, 48, 96, 15}},
    {IDD_MIPI_TIMING_GENERATOR, K::Edit, IDC_GEN_VBLANK, "", {78, 66, 96, 15}},
    {IDD_MIPI_TIMING_GENERATOR, K::DefButton, tk::IDOK, "OK", {126, 103, 50, 14}},
    {IDD_MIPI_TIMING_GENERATOR, K::Button, tk::IDCANCEL, "Cancel", {180, 103, 50, 14}},
    {IDD_MIPI_TIMING_GENERATOR, K::Label, -1, "Video Resolution:", {12, 15, 60, 10}},
    {IDD_MIPI_TIMING_GENERATOR, K::Label, -1, "x", {144, 18, 12, 10}},
    {IDD_MIPI_TIMING_GENERATOR, K::Label, -1, "Frame Rate:", {12, 51, 60, 9}},
    {IDD_MIPI_TIMING_GENERATOR, K::Label, -1, "Pixel Format:", {12, 30, 60, 10}},
    {IDD_MIPI_TIMING_GENERATOR, K::Label, -1, "FPS", {179, 52, 55, 9}},
    {IDD_MIPI_TIMING_GENERATOR, K::Label, -1, "V-Blank:", {12, 69, 60, 9}},
    {IDD_MIPI_TIMING_GENERATOR, K::Label, -1, "xPCLK(148.5MHz)", {180, 66, 72, 9}},
    {IDD_MIPI_TIMING_GENERATOR, K::Check, IDC_SEPARATE_HS_DE, "Separate HS/DE", {10, 86, 135, 12}},
};

}  // namespace

class TestTemplates : public QObject {
    Q_OBJECT

private slots:
    void everyControlAtItsPosition_data();
    void everyControlAtItsPosition();
    void dialogSize_data();
    void dialogSize();
    void dialogFontIsTheTemplatesFont();
    void accessibleNames_data();
    void accessibleNames();
    void labelsNameTheirControls_data();
    void labelsNameTheirControls();
    void pageTabOrder();
    void pageTabKeyWalk();
    void mainDialogTabStops();
    void pageEditBoxes();
    void pageLists();
    void pageFixedListEntries_data();
    void pageFixedListEntries();
    void captions();
    void controlConstants_data();
    void controlConstants();
    void everyControlIdIsListed();
    void formPositions_data();
    void formPositions();
    void formSizes();
    void appIconIsItsPictures_data();
    void appIconIsItsPictures();
};

void TestTemplates::everyControlAtItsPosition_data() {
    QTest::addColumn<int>("templateId");
    for (int id : kTemplates) QTest::newRow(qPrintable(QString::number(id))) << id;
}

void TestTemplates::everyControlAtItsPosition() {
    QFETCH(int, templateId);
    Built b = Build(templateId);
    const tk::BaseUnits units = UnitsOf(*b.dialog);
    const tk::BaseUnits used = tk::BaseUnitsOf(b.dialog->font());
    QCOMPARE(used.cx, units.cx);
    QCOMPARE(used.cy, units.cy);

    QSet<QWidget*> matched;
    int withId = 0;
    for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
        const QString what = QStringLiteral("%1 %2 \"%3\" at %4,%5")
                                 .arg(tk::KindName(ct.kind))
                                 .arg(ct.id)
                                 .arg(ct.text)
                                 .arg(ct.rect.x())
                                 .arg(ct.rect.y());
        if (ct.id >= 0) {
            ++withId;
            QWidget* w = b.dialog->GetDlgItem(ct.id);
            QVERIFY2(w, qPrintable(what + ": no control with this id"));
            QVERIFY2(IsKind(w, ct.kind), qPrintable(what + ": wrong kind"));
            QVERIFY2(AtPosition(w, ct, units),
                     qPrintable(what + QStringLiteral(": at %1,%2 %3x%4")
                                           .arg(w->x())
                                           .arg(w->y())
                                           .arg(w->width())
                                           .arg(w->height())));
            QCOMPARE(w->parentWidget(), b.dialog);
            matched << w;
            continue;
        }
        // Controls without an id: a widget of the kind, with the text, there.
        QWidget* found = nullptr;
        for (QWidget* w : b.dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (matched.contains(w) || !IsKind(w, ct.kind) || !AtPosition(w, ct, units)) continue;
            if (ct.kind != tk::ControlKind::Icon && TextOf(w) != ct.text) continue;
            found = w;
            break;
        }
        QVERIFY2(found, qPrintable(what + ": missing"));
        matched << found;
    }
    QVERIFY(withId > 0);
}

void TestTemplates::dialogSize_data() { everyControlAtItsPosition_data(); }

void TestTemplates::dialogSize() {
    QFETCH(int, templateId);
    Built b = Build(templateId);
    QCOMPARE(b.dialog->size(), tk::DluToPixels(tk::Template(templateId).size, UnitsOf(*b.dialog)));
}

void TestTemplates::dialogFontIsTheTemplatesFont() {
    for (int id : kTemplates) {
        Built b = Build(id);
        QCOMPARE(b.dialog->font(), tk::TemplateFont(tk::Template(id)));
    }
}

void TestTemplates::accessibleNames_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("controlId");
    QTest::addColumn<QString>("name");
    const auto row = [](int tmpl, int id, const char* name) {
        QTest::newRow(qPrintable(QStringLiteral("%1/%2 %3").arg(tmpl).arg(id).arg(name)))
            << tmpl << id << QString::fromUtf8(name);
    };
    // The page: inputs take their label's text without the colon; the byte
    // swap list, which has no label, its frame's caption.
    row(IDD_SETTING_MIPI_ADV, IDC_FRAME_WIDTH, "Frame Width");
    row(IDD_SETTING_MIPI_ADV, IDC_FRAME_HEIGHT, "Frame Height");
    row(IDD_SETTING_MIPI_ADV, IDC_FPS, "FPS");
    row(IDD_SETTING_MIPI_ADV, IDC_VSSP, "VSSP");
    row(IDD_SETTING_MIPI_ADV, IDC_VSPP, "VSPP");
    row(IDD_SETTING_MIPI_ADV, IDC_HSSP, "HSSP");
    row(IDD_SETTING_MIPI_ADV, IDC_HSPP, "HSPP");
    row(IDD_SETTING_MIPI_ADV, IDC_HSIP, "HSIP");
    row(IDD_SETTING_MIPI_ADV, IDC_HSPR, "HSPR");
    row(IDD_SETTING_MIPI_ADV, IDC_DESP, "DESP");
    row(IDD_SETTING_MIPI_ADV, IDC_DEPP, "DEPP");
    row(IDD_SETTING_MIPI_ADV, IDC_DEIP, "DEIP");
    row(IDD_SETTING_MIPI_ADV, IDC_DEPR, "DEPR");
    row(IDD_SETTING_MIPI_ADV, IDC_ACTIVE_WIDTH, "Width");
    row(IDD_SETTING_MIPI_ADV, IDC_ACTIVE_HEIGHT, "Height");
    row(IDD_SETTING_MIPI_ADV, IDC_PIXEL_FORMAT, "Pixel Format");
    row(IDD_SETTING_MIPI_ADV, IDC_PARALLEL_PCLK, "Parallel PCLK");
    row(IDD_SETTING_MIPI_ADV, IDC_LANE_COUNT, "Lane Count");
    row(IDD_SETTING_MIPI_ADV, IDC_DATA_RATE, "Data Rate");
    row(IDD_SETTING_MIPI_ADV, IDC_SYNC_MODE, "Mode");
    row(IDD_SETTING_MIPI_ADV, IDC_SYNC_POLARITY, "Polarity");
    row(IDD_SETTING_MIPI_ADV, IDC_SYNC_STRETCH, "Stretch");
    row(IDD_SETTING_MIPI_ADV, IDC_BYTE_SWAP, "Byte Swap");
    // Buttons and check boxes: the caption without its mnemonic.
    row(IDD_SETTING_MIPI_ADV, IDC_CONTINUOUS_CLOCK, "Continuous Clock");
    row(IDD_SETTING_MIPI_ADV, IDC_EASY_TIMING_GENERATOR, "Easy Timing Generator...");
    row(IDD_SETTING_MIPI_ADV, IDC_STANDARD_TIMING, "Standard Timing...");
    row(IDD_ORVANE_DIALOG, IDC_APPLY, "Apply");
    row(IDD_ORVANE_DIALOG, 4, "RESTORE SET");
    row(IDD_ORVANE_DIALOG, 3, "SAVE SET");
    row(IDD_ABOUTBOX, 1, "OK");
    row(IDD_MIPI_TIMING_GENERATOR, IDC_GEN_WIDTH, "Width");
    row(IDD_MIPI_TIMING_GENERATOR, IDC_GEN_HEIGHT, "Height");
    row(IDD_MIPI_TIMING_GENERATOR, IDC_PIXEL_FORMAT, "Pixel Format");
    row(IDD_MIPI_TIMING_GENERATOR, IDC_GEN_FRAME_RATE, "Frame Rate");
    row(IDD_MIPI_TIMING_GENERATOR, IDC_GEN_VBLANK, "V-Blank");
    row(IDD_MIPI_TIMING_GENERATOR, IDC_SEPARATE_HS_DE, "Separate HS/DE");
    row(IDD_MIPI_TIMING_GENERATOR, 1, "OK");
    row(IDD_MIPI_TIMING_GENERATOR, 2, "Cancel");
}

void TestTemplates::accessibleNames() {
    QFETCH(int, templateId);
    QFETCH(int, controlId);
    QFETCH(QString, name);
    Built b = Build(templateId);
    QWidget* w = b.dialog->GetDlgItem(controlId);
    QVERIFY(w);
    QCOMPARE(w->accessibleName(), name);
    QCOMPARE(AccessibleName(w), name);
    QCOMPARE(b.dialog->ControlName(controlId), name);
}

void TestTemplates::labelsNameTheirControls_data() {
    QTest::addColumn<int>("templateId");
    for (int id : kTemplates) QTest::newRow(qPrintable(QString::number(id))) << id;
}

// Every label that the template ties to a control has that control as its
// buddy, so that a screen reader and the label's mnemonic both find it.
void TestTemplates::labelsNameTheirControls() {
    QFETCH(int, templateId);
    Built b = Build(templateId);
    const tk::BaseUnits units = UnitsOf(*b.dialog);
    int buddies = 0;
    for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
        if (ct.kind != tk::ControlKind::Label || ct.buddy < 0) continue;
        QLabel* label = nullptr;
        for (QLabel* l : b.dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->text() == ct.text && AtPosition(l, ct, units)) label = l;
        QVERIFY2(label, qPrintable(ct.text));
        QVERIFY2(label->buddy() == b.dialog->GetDlgItem(ct.buddy), qPrintable(ct.text));
        ++buddies;
    }
    if (templateId == IDD_SETTING_MIPI_ADV) QCOMPARE(buddies, 23);
}

void TestTemplates::pageTabOrder() {
    Built b = Build(IDD_SETTING_MIPI_ADV);
    QCOMPARE(TabWalk(*b.dialog, b.dialog->GetDlgItem(IDC_FRAME_WIDTH)), kPageTabOrder);
}

// The same order with the real Tab key, focus moving from control to control.
void TestTemplates::pageTabKeyWalk() {
    Built b = Build(IDD_SETTING_MIPI_ADV);
    b.host->show();
    b.dialog->show();
    b.host->activateWindow();
    if (!QTest::qWaitForWindowActive(b.host.get())) QSKIP("the platform does not activate windows");
    b.dialog->GetDlgItem(IDC_FRAME_WIDTH)->setFocus(Qt::TabFocusReason);
    QList<int> order;
    QHash<QWidget*, int> ids;
    for (int id : kPageTabOrder) ids.insert(b.dialog->GetDlgItem(id), id);
    for (int i = 0; i < kPageTabOrder.size(); ++i) {
        order << ids.value(QApplication::focusWidget(), -1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, kPageTabOrder);
    QCOMPARE(QApplication::focusWidget(), b.dialog->GetDlgItem(IDC_FRAME_WIDTH));
}

// The main dialog's tab stops are its three buttons; the tab control is not
// one (nor is its row of tabs).
void TestTemplates::mainDialogTabStops() {
    Built b = Build(IDD_ORVANE_DIALOG);
    QCOMPARE(TabWalk(*b.dialog, b.dialog->GetDlgItem(IDC_APPLY)),
             (QList<int>{IDC_APPLY, IDC_RESTORE_SET, IDC_SAVE_SET}));
    auto* tabs = qobject_cast<tk::TabControl*>(b.dialog->GetDlgItem(IDC_TAB));
    QVERIFY(tabs);
    QCOMPARE(tabs->tabBar()->focusPolicy() & Qt::TabFocus, Qt::NoFocus);
}

void TestTemplates::pageEditBoxes() {
    Built b = Build(IDD_SETTING_MIPI_ADV);
    const QSet<int> readOnly{IDC_ACTIVE_WIDTH, IDC_ACTIVE_HEIGHT, IDC_FRAME_WIDTH, IDC_FRAME_HEIGHT, IDC_FPS};
    int edits = 0;
    for (const tk::ControlTemplate& ct : tk::Template(IDD_SETTING_MIPI_ADV).controls) {
        if (ct.kind != tk::ControlKind::Edit) continue;
        ++edits;
        tk::EditBox* edit = b.dialog->Edit(ct.id);
        QVERIFY(edit);
        QCOMPARE(edit->isReadOnly(), readOnly.contains(ct.id));
        QVERIFY2(edit->alignment() & Qt::AlignRight, qPrintable(QString::number(ct.id)));
        QVERIFY(edit->hasFrame());
        QVERIFY(!edit->validator());
        QVERIFY(edit->inputMask().isEmpty());
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QVERIFY2(edit->text().isEmpty(), qPrintable(QString::number(ct.id)));
    }
    QCOMPARE(edits, 15);
}

void TestTemplates::pageLists() {
    Built b = Build(IDD_SETTING_MIPI_ADV);
    int lists = 0;
    for (const tk::ControlTemplate& ct : tk::Template(IDD_SETTING_MIPI_ADV).controls) {
        if (ct.kind != tk::ControlKind::Combo) continue;
        ++lists;
        tk::ComboBox* combo = b.dialog->Combo(ct.id);
        QVERIFY(combo);
        QVERIFY2(!combo->isEditable(), qPrintable(QString::number(ct.id)));
        QCOMPARE(combo->GetCurSel(), -1);
        QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
    }
    QCOMPARE(lists, 9);
}

void TestTemplates::pageFixedListEntries_data() {
    QTest::addColumn<int>("controlId");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("IDC_LANE_COUNT Lane Count") << IDC_LANE_COUNT << QStringList{"1", "2", "3", "4"};
    QTest::newRow("IDC_SYNC_MODE Mode") << IDC_SYNC_MODE << QStringList{"Invalid", "Start", "Frame", "Start/Stop"};
    QTest::newRow("IDC_SYNC_POLARITY Polarity")
        << IDC_SYNC_POLARITY << QStringList{"H Level", "L Level", "Pos Edge", "Neg Edge"};
    QTest::newRow("IDC_SYNC_STRETCH Stretch") << IDC_SYNC_STRETCH << QStringList{"None", "Line", "Frame", "Line+Frame"};
    QTest::newRow("IDC_BYTE_SWAP Byte Swap") << IDC_BYTE_SWAP
                                    << QStringList{"D3,D2,D1,D0", "D2,D3,D1,D0", "D1,D0,D3,D2", "D0,D1,D2,D3"};
    QTest::newRow("IDC_PIXEL_FORMAT Pixel Format") << IDC_PIXEL_FORMAT << QStringList{"YUV"};
    QTest::newRow("IDC_DATA_RATE Data Rate") << IDC_DATA_RATE << QStringList{"400", "800"};
    QTest::newRow("IDC_PARALLEL_PCLK Parallel PCLK") << IDC_PARALLEL_PCLK << QStringList{};
}

void TestTemplates::pageFixedListEntries() {
    QFETCH(int, controlId);
    QFETCH(QStringList, entries);
    Built b = Build(IDD_SETTING_MIPI_ADV);
    tk::ComboBox* combo = b.dialog->Combo(controlId);
    QVERIFY(combo);
    QStringList actual;
    for (int i = 0; i < combo->GetCount(); ++i) actual << combo->GetLBText(i);
    QCOMPARE(actual, entries);
}

void TestTemplates::captions() {
    Built main = Build(IDD_ORVANE_DIALOG);
    QCOMPARE(main.dialog->windowTitle(), QStringLiteral("Orvane"));
    auto* apply = qobject_cast<QPushButton*>(main.dialog->GetDlgItem(IDC_APPLY));
    QVERIFY(apply);
    QCOMPARE(apply->text(), QStringLiteral("&Apply"));
    QVERIFY(apply->isDefault());
    QCOMPARE(main.dialog->GetDlgItemText(IDC_RESTORE_SET), QStringLiteral("&RESTORE SET"));
    QCOMPARE(main.dialog->GetDlgItemText(IDC_SAVE_SET), QStringLiteral("&SAVE SET"));
    QVERIFY(!main.dialog->GetDlgItem(tk::IDOK));
    QVERIFY(!main.dialog->GetDlgItem(tk::IDCANCEL));
    Built about = Build(IDD_ABOUTBOX);
    QCOMPARE(about.dialog->windowTitle(), QString::fromUtf8("バージョン情報 Orvane"));
    QCOMPARE(about.dialog->GetDlgItemText(tk::IDOK), QStringLiteral("OK"));
    QVERIFY(qobject_cast<QPushButton*>(about.dialog->GetDlgItem(tk::IDOK))->isDefault());
    QStringList texts;
    for (QLabel* l : about.dialog->findChildren<QLabel*>()) texts << l->text();
    QVERIFY(texts.contains(QStringLiteral("Orvane, Version 1.0")));
}

void TestTemplates::controlConstants_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("controlId");
    QTest::addColumn<tk::ControlKind>("kind");
    for (const ConstantRow& r : kConstants)
        QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(r.templateId).arg(QLatin1String(r.name))))
            << r.templateId << r.controlId << r.kind;
}

// The constant names a control of its kind in its template, and the dialog
// built from that template has a widget of that kind under the id.
void TestTemplates::controlConstants() {
    QFETCH(int, templateId);
    QFETCH(int, controlId);
    QFETCH(tk::ControlKind, kind);
    int found = 0;
    for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
        if (ct.id != controlId) continue;
        ++found;
        QCOMPARE(tk::KindName(ct.kind), tk::KindName(kind));
    }
    QCOMPARE(found, 1);
    Built b = Build(templateId);
    QVERIFY(IsKind(b.dialog->GetDlgItem(controlId), kind));
}

// The reverse: every id a template gives a control has a row in the table
// above, so a new control cannot go unchecked.
void TestTemplates::everyControlIdIsListed() {
    for (int templateId : {IDD_ABOUTBOX, IDD_ORVANE_DIALOG, IDD_SETTING_MIPI_ADV, IDD_TIMING_VIEW,
                           IDD_MIPI_TIMING_GENERATOR, IDD_STANDARD_TIMING}) {
        for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
            if (ct.id < 0) continue;
            const bool listed = std::any_of(std::begin(kConstants), std::end(kConstants), [&](const ConstantRow& r) {
                return r.templateId == templateId && r.controlId == ct.id;
            });
            QVERIFY2(listed, qPrintable(QStringLiteral("template %1, control %2").arg(templateId).arg(ct.id)));
        }
    }
}

void TestTemplates::formPositions_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kPinned)); ++i) {
        const PinnedRow& p = kPinned[i];
        QTest::newRow(qPrintable(QStringLiteral("%1/%2 %3 \"%4\" at %5,%6")
                                     .arg(p.templateId)
                                     .arg(tk::KindName(p.kind))
                                     .arg(p.controlId)
                                     .arg(QString::fromUtf8(p.text))
                                     .arg(p.rect[0])
                                     .arg(p.rect[1])))
            << i;
    }
}

void TestTemplates::formPositions() {
    QFETCH(int, row);
    const PinnedRow& p = kPinned[row];
    const QRect pinned(p.rect[0], p.rect[1], p.rect[2], p.rect[3]);
    const tk::ControlTemplate* entry = nullptr;
    for (const tk::ControlTemplate& ct : tk::Template(p.templateId).controls) {
        const bool same = p.controlId >= 0 ? ct.id == p.controlId
                                            : ct.id < 0 && ct.kind == p.kind && ct.text == QString::fromUtf8(p.text) &&
                                                  ct.rect == pinned;
        if (same) entry = &ct;
    }
    QVERIFY2(entry, "no such control in the template");
    QCOMPARE(tk::KindName(entry->kind), tk::KindName(p.kind));
    QCOMPARE(entry->rect, pinned);
    if (p.text[0] != '\0') QCOMPARE(entry->text, QString::fromUtf8(p.text));

    Built b = Build(p.templateId);
    tk::ControlTemplate at = *entry;
    at.rect = pinned;
    QWidget* w = nullptr;
    if (p.controlId >= 0) {
        w = b.dialog->GetDlgItem(p.controlId);
    } else {
        for (QWidget* c : b.dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (IsKind(c, p.kind) && TextOf(c) == QString::fromUtf8(p.text) && AtPosition(c, at, UnitsOf(*b.dialog)))
                w = c;
    }
    QVERIFY2(w, "no such widget in the built dialog");
    QVERIFY(IsKind(w, p.kind));
    QVERIFY(AtPosition(w, at, UnitsOf(*b.dialog)));
}

// The generator dialog keeps its size; the settings page is
// taller than its fixed layout by the CSI-2 link group, so only its width is
// pinned.
void TestTemplates::formSizes() {
    QCOMPARE(tk::Template(IDD_MIPI_TIMING_GENERATOR).size, QSize(257, 122));
    QCOMPARE(tk::Template(IDD_SETTING_MIPI_ADV).size.width(), 278);
}

// The window icon built from the build's pixel table shows, at each size, the
// picture of the PNG file it was made from.
void TestTemplates::appIconIsItsPictures_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 24, 32, 48, 64}) QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestTemplates::appIconIsItsPictures() {
    QFETCH(int, size);
    const QImage file(QStringLiteral(ORVANE_ICON_DIR "/orvane-%1.png").arg(size));
    QVERIFY(!file.isNull());
    QVERIFY(tk::AppIcon().availableSizes().contains(QSize(size, size)));
    // Both through a pixmap, as the icon holds its pictures.
    QCOMPARE(tk::AppIcon().pixmap(QSize(size, size)).toImage(), QPixmap::fromImage(file).toImage());
}

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"

#include "tk_controls.h"

#include "tk_template.h"

#include <qdrawutil.h>
#include <QFocusEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QWheelEvent>

namespace tk {

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
    // textChanged covers typing, pasting, undo and programmatic changes that
    // alter the text; SetText covers a programmatic set of the same text.
    connect(this, &QLineEdit::textChanged, this, &EditBox::updated);
}

void EditBox::SetText(const QString& text) {
    if (text == this->text()) {
        emit updated();
        return;
    }
    setText(text);
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    // Focus by Tab and by click, never by a wheel rolled over the list.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, &ComboBox::picked);
}

void ComboBox::wheelEvent(QWheelEvent* event) {
    // A pointer that passes over the list while the operator scrolls must not
    // change a setting: without the focus the wheel goes on to the parent.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void ComboBox::SetCurSel(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

int ComboBox::AddString(const QString& text) { return InsertString(-1, text); }

int ComboBox::InsertString(int index, const QString& text) {
    if (index < 0 || index > count()) index = count();
    // QComboBox selects the first entry added to an empty list; the platform's
    // list stays without a selection until one is made.
    const bool none = currentIndex() < 0;
    insertItem(index, text);
    if (none) setCurrentIndex(-1);
    return index;
}

int ComboBox::SelectString(const QString& prefix) {
    const int n = count();
    for (int step = 1; step <= n; ++step) {
        const int i = step % n;  // 1, 2, ..., n-1, then 0
        if (itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            setCurrentIndex(i);
            return i;
        }
    }
    setCurrentIndex(-1);
    return -1;
}

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

GroupBox::GroupBox(const QString& title, QWidget* parent, int indent) : QGroupBox(title, parent), m_nIndent(indent) {}

// The platform's measures, in this font: the frame starts half a text line
// down; the caption starts one average character in, with a little clearance
// either side.
QRect GroupBox::FrameRect() const {
    const int top = qMax(0, fontMetrics().height() / 2 - 1);
    return rect().adjusted(0, top, 0, 0);
}

QRect GroupBox::CaptionRect() const {
    if (title().isEmpty()) return {};
    const QFontMetrics fm = fontMetrics();
    if (m_nIndent < 0) m_nIndent = BaseUnitsOf(font()).cx;
    const QRect text(m_nIndent, 0, fm.horizontalAdvance(title()), fm.height());
    return text.adjusted(-2, 0, 2, 0).intersected(rect());
}

void GroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect caption = CaptionRect();
    // An etched line, as the platform draws it. Styles' own group-box frames
    // are not used: some (Fusion) move the line below the caption whatever
    // rectangle they are given. The line stops short of the caption.
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(caption)));
    qDrawShadeRect(&painter, FrameRect(), palette(), true, 1, 0);
    painter.restore();
    if (caption.isEmpty()) return;
    style()->drawItemText(&painter, caption.adjusted(2, 0, -2, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}

void GroupBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) m_nIndent = -1;
    QGroupBox::changeEvent(event);
}

LevelBar::LevelBar(QWidget* parent) : QWidget(parent), m_color(palette().color(QPalette::Highlight)) {}

void LevelBar::SetLevel(double fraction) {
    const double level = fraction > 0.0 ? qMin(fraction, 1.0) : 0.0;  // NaN fails the test too
    if (level == m_level) return;
    m_level = level;
    update();
}

void LevelBar::SetColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

void LevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect();
    qDrawShadePanel(&painter, frame, palette(), true, 1, &palette().brush(QPalette::Base));
    const QRect inside = frame.adjusted(2, 2, -2, -2);
    const int filled = qRound(inside.width() * m_level);
    if (filled > 0) painter.fillRect(QRect(inside.left(), inside.top(), filled, inside.height()), m_color);
}

TabControl::TabControl(QWidget* parent) : QTabWidget(parent) {
    setDocumentMode(false);
    tabBar()->setExpanding(false);
}

int TabControl::InsertItem(int index, const QString& text) {
    // The tab widget needs a widget per tab; the host's pages lie on top.
    auto* placeholder = new QWidget(this);
    return insertTab(index, placeholder, text);
}

void TabControl::SetCurSel(int index) {
    if (index >= 0 && index < count()) setCurrentIndex(index);
}

QRect TabControl::DisplayRect() const {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    // initStyleOption takes the tab bar's current size, which is empty before
    // the first layout: use the size it will get.
    option.tabBarSize = tabBar()->sizeHint();
    option.rect = QRect(QPoint(0, 0), size());
    QRect contents = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
    return contents.translated(pos());
}

ListView::ListView(const QStringList& columns, QWidget* parent) : QTreeView(parent) {
    auto* headers = new QStandardItemModel(0, static_cast<int>(columns.size()), this);
    headers->setHorizontalHeaderLabels(columns);
    setModel(headers);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

int ListView::GetCurSel() const {
    if (!selectionModel()) return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void ListView::focusInEvent(QFocusEvent* event) {
    // The item view makes the first row current (unselected) when the focus
    // comes by the keyboard, so that Down would move past it; with nothing
    // selected, no row is current, and Down selects the first.
    const bool hadCurrent = currentIndex().isValid();
    QTreeView::focusInEvent(event);
    if (!hadCurrent && selectionModel() && !selectionModel()->hasSelection()) selectionModel()->clearCurrentIndex();
}

void ListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // The item view would select the next row in a single-selection list.
    const QModelIndex current = currentIndex();
    if (selectionModel() && current.isValid() && current.parent() == parent && current.row() >= start &&
        current.row() <= end) {
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

}  // namespace tk

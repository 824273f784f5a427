#include "tk_controls.h"

#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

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
    connect(this, &QComboBox::activated, this, &ComboBox::picked);
}

void ComboBox::SetCurSel(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

int ComboBox::AddString(const QString& text) {
    addItem(text);
    return count() - 1;
}

int ComboBox::InsertString(int index, const QString& text) {
    if (index < 0 || index > count()) index = count();
    insertItem(index, text);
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

}  // namespace tk

// Controls with the behaviours the dialogs rely on.
//
//  - EditBox raises `updated` after every change of its text, typed or set by
//    the program, and also when the program sets the text it already has. The
//    signal is synchronous: handlers run before SetText returns.
//  - ComboBox is a drop-down list whose `picked` signal comes only from the
//    operator's choice, never from a selection made by the program. -1 means
//    "nothing selected". The wheel changes the selection only while the list
//    has the keyboard focus (which a click or Tab gives, a wheel does not);
//    otherwise it goes on to the parent.
//  - LevelBar shows a fraction as a filled bar in a colour its owner picks.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeView>

namespace tk {

class EditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit EditBox(QWidget* parent = nullptr);
    void SetText(const QString& text);
    QString Text() const { return text(); }

signals:
    void updated();
};

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    int GetCurSel() const { return currentIndex(); }
    // An index of -1, or one beyond the last entry, leaves nothing selected.
    void SetCurSel(int index);
    int GetCount() const { return count(); }
    QString GetLBText(int index) const { return itemText(index); }
    void ResetContent() { clear(); }
    int AddString(const QString& text);
    int InsertString(int index, const QString& text);
    // Selects the first entry whose text begins with `prefix`, ignoring case,
    // searching entries 1..last and then entry 0. Without a match nothing is
    // selected afterwards. Returns the selected index or -1.
    int SelectString(const QString& prefix);

signals:
    // The operator picked an entry (not raised for selections made in code).
    void picked(int index);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& text, QWidget* parent = nullptr);
    bool GetCheck() const { return isChecked(); }
    void SetCheck(bool on) { setChecked(on); }
};

// A frame with a caption, drawn as the platform draws it: the frame line runs
// through the middle of the caption's first line, so that the controls the
// template places just below the caption lie inside the frame. (Qt's own group
// box puts the whole caption above the frame line, a line lower.)
class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    // `indent` is the caption's indent when the builder already knows its
    // font's base units (their width); -1 measures the font when first needed.
    explicit GroupBox(const QString& title, QWidget* parent = nullptr, int indent = -1);

    // Where the frame line and the caption are drawn, in this widget.
    QRect FrameRect() const;
    QRect CaptionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The caption's indent, one average character of the font: measured once
    // per font (a font change measures again), since measuring means laying
    // out the whole alphabet.
    mutable int m_nIndent = -1;
};

// A level meter: a sunken frame filled from the left to the given fraction
// (clamped to 0..1; NaN shows empty) in a solid colour chosen by the owner, so
// that the colour carries meaning whatever the desktop style. Changes only
// schedule a repaint.
class LevelBar : public QWidget {
    Q_OBJECT
public:
    explicit LevelBar(QWidget* parent = nullptr);
    void SetLevel(double fraction);
    double Level() const { return m_level; }
    void SetColor(const QColor& color);
    QColor Color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_level = 0.0;
    QColor m_color;
};

// A list of rows with columns over a model its host sets, one row selected
// at a time; a screen reader reads each row's accessible text (the model's
// Qt::AccessibleTextRole). The template's items are the column headers until
// the host sets its model. Tabbing into the list selects nothing: the first
// Down then selects the first row, not the second. A selected row that leaves
// the list (a filter hides it) takes the selection with it: no other row is
// selected in its place, so that OK never takes a row nobody picked.
class ListView : public QTreeView {
    Q_OBJECT
public:
    explicit ListView(const QStringList& columns, QWidget* parent = nullptr);
    // The row selected in the view's model, -1 for none.
    int GetCurSel() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
};

// A tab control whose pages are not its children: the host places its own
// page windows over DisplayRect() and shows the one that belongs to the
// selected tab.
class TabControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr);
    // Adds a tab; returns its index.
    int InsertItem(int index, const QString& text);
    int GetCurSel() const { return currentIndex(); }
    // Selecting an index that names no tab keeps the current selection.
    void SetCurSel(int index);
    // The area below the tab row and inside the frame, in the coordinates of
    // this control's parent.
    QRect DisplayRect() const;
};

}  // namespace tk

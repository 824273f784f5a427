#include "tk_dialog.h"

#include "numtext.h"
#include "tk_services.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace tk {
namespace {

// The base units of `font`. Measuring lays out the whole alphabet, and a
// dialog and its pages share one font: the last font's units are kept, by
// the font's key (its family, size, weight, style and the rest).
BaseUnits UnitsOfFont(const QFont& font) {
    static QString measured;
    static BaseUnits units;
    const QString key = font.key();
    if (key != measured) {
        units = BaseUnitsOf(font);
        measured = key;
    }
    return units;
}

// "&Apply" -> "Apply", "Mode:" -> "Mode".
QString PlainName(QString text) {
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text;
}

}  // namespace

// --- data exchange ---------------------------------------------------------

void DataExchange::Text(int id, std::int32_t& value) {
    if (m_bFailed) return;
    m_dialog.Edit(id);  // aborts when the built template has no box `id`
    if (!m_bSave) {
        m_dialog.SetDlgItemText(id, QString::fromStdString(numtext::FormatInt(value)));
        return;
    }
    const QByteArray text = m_dialog.GetDlgItemText(id).trimmed().toUtf8();
    if (auto parsed = numtext::ParseInt32(std::string_view(text.constData(), size_t(text.size())))) {
        value = *parsed;
        return;
    }
    Fail(id, QStringLiteral("a whole number from -2147483648 to 2147483647"));
}

void DataExchange::Text(int id, double& value) {
    if (m_bFailed) return;
    m_dialog.Edit(id);  // aborts when the built template has no box `id`
    if (!m_bSave) {
        m_dialog.SetDlgItemText(id, QString::fromStdString(numtext::FormatShortest(value)));
        return;
    }
    const QByteArray text = m_dialog.GetDlgItemText(id).trimmed().toUtf8();
    if (auto parsed = numtext::ParseFiniteDouble(std::string_view(text.constData(), size_t(text.size())))) {
        value = *parsed;
        return;
    }
    Fail(id, QStringLiteral("a number, such as 29.97"));
}

void DataExchange::Check(int id, std::int32_t& value) {
    if (m_bFailed) return;
    CheckBox* box = m_dialog.Check(id);
    if (!box) return;
    if (m_bSave)
        value = box->GetCheck() ? 1 : 0;
    else
        box->SetCheck(value != 0);
}

void DataExchange::Fail(int id, const QString& what) {
    m_bFailed = true;
    const QString name = m_dialog.ControlName(id);
    services().MessageBox(&m_dialog,
                          QStringLiteral("%1: please enter %2.").arg(name, what),
                          QApplication::applicationDisplayName(), Icon::Warning);
    if (QWidget* control = m_dialog.GetDlgItem(id)) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    }
}

// --- dialog ----------------------------------------------------------------

Dialog::Dialog(int templateId, QWidget* owner) : QDialog(owner), m_nTemplateId(templateId) {}

Dialog::~Dialog() = default;

bool Dialog::Create(QWidget* parent) {
    // A child template becomes a child window (a page); a pop-up stays a
    // window of its own, owned by `parent`.
    const DialogTemplate& tmpl = Template(m_nTemplateId);
    setParent(parent, tmpl.window == DialogWindow::Child ? Qt::Widget : Qt::Dialog);
    BuildWindow();
    // A child window is created hidden unless its template says visible: it
    // must not appear with its parent before its owner decides to show it.
    if (!tmpl.visible) hide();
    OnInitDialog();
    return true;
}

int Dialog::DoModal() {
    if (Template(m_nTemplateId).window != DialogWindow::Popup)
        qFatal("template %d is a child window, not a pop-up", m_nTemplateId);
    const KeyboardReturn giveBack(parentWidget());
    BuildWindow();
    if (OnInitDialog()) {
        // The first tab stop gets the focus, as when a dialog opens.
        for (const ControlTemplate& ct : Template(m_nTemplateId).controls) {
            QWidget* w = m_controls.value(ct.id);
            if (w && ct.Has(ControlStyle::TabStop)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    const int code = services().RunModal(*this);
    hide();  // before the owner takes the keyboard back
    return code;
}

void Dialog::EndDialog(int code) { done(code); }

EditBox* Dialog::Edit(int id) const { return Typed<EditBox>(id, "edit box"); }
ComboBox* Dialog::Combo(int id) const { return Typed<ComboBox>(id, "list"); }
CheckBox* Dialog::Check(int id) const { return Typed<CheckBox>(id, "check box"); }

QString Dialog::GetDlgItemText(int id) const {
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    return {};
}

void Dialog::SetDlgItemText(int id, const QString& text) {
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<EditBox*>(w))
        edit->SetText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
        if (m_namedByCaption.contains(id)) {
            const QString name = PlainName(text);
            button->setAccessibleName(name);
            m_names.insert(id, name);
        }
    }
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
}

std::int32_t Dialog::GetDlgItemInt(int id) const {
    const QByteArray text = GetDlgItemText(id).toUtf8();
    return numtext::ToInt(std::string_view(text.constData(), size_t(text.size())));
}

double Dialog::GetDlgItemDouble(int id) const {
    const QByteArray text = GetDlgItemText(id).toUtf8();
    return numtext::ToDouble(std::string_view(text.constData(), size_t(text.size())));
}

void Dialog::SetDlgItemInt(int id, std::int32_t value) {
    SetDlgItemText(id, QString::fromStdString(numtext::FormatInt(value)));
}

QString Dialog::ControlName(int id) const { return m_names.value(id); }

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void Dialog::AppendSystemMenu(unsigned commandId, const QString& text) { m_systemMenu.append({commandId, text}); }
void Dialog::AppendSystemMenuSeparator() { m_systemMenu.append({0u, QString()}); }

void Dialog::SendCommand(int id) {
    if (auto handler = m_commandHandlers.value(id)) {
        handler();
        return;
    }
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

void Dialog::OnSysCommand(unsigned nID, std::intptr_t) {
    // The window manager's own commands need no help here; close is the one
    // that arrives through this path on every platform.
    constexpr unsigned kClose = 0xF060;
    if ((nID & 0xFFF0u) == kClose) reject();
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    if (UpdateData(true)) EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::reject() { OnCancel(); }
void Dialog::accept() { OnOK(); }

void Dialog::keyPressEvent(QKeyEvent* event) {
    if (!isWindow()) {
        ChildDialogKey(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void Dialog::ChildDialogKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!qobject_cast<QPushButton*>(focusWidget())) {
            event->accept();
            OnOK();
            return;
        }
        break;
    case Qt::Key_Escape:
        event->accept();
        OnCancel();
        return;
    default:
        break;
    }
    event->ignore();
}

void Dialog::contextMenuEvent(QContextMenuEvent* event) {
    if (m_systemMenu.isEmpty() || !isWindow()) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    for (const auto& [command, text] : m_systemMenu) {
        if (command == 0) {
            menu.addSeparator();
            continue;
        }
        const unsigned id = command;
        connect(menu.addAction(text), &QAction::triggered, this, [this, id] { OnSysCommand(id, 0); });
    }
    menu.exec(event->globalPos());
}

void Dialog::BuildWindow() {
    if (m_bBuilt) return;
    m_bBuilt = true;
    const DialogTemplate& tmpl = Template(m_nTemplateId);
    const QFont font = TemplateFont(tmpl);
    setFont(font);
    const BaseUnits units = UnitsOfFont(font);
    if (!tmpl.caption.isEmpty()) setWindowTitle(tmpl.caption);
    const QSize size = DluToPixels(tmpl.size, units);
    if (isWindow()) {
        setFixedSize(size);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        setSizeGripEnabled(false);
    } else {
        resize(size);
    }

    QWidget* previousTabStop = nullptr;
    QList<QGroupBox*> groups;
    QList<QPair<QLabel*, int>> buddies;
    for (const ControlTemplate& ct : tmpl.controls) {
        QWidget* w = BuildControl(ct, units);
        if (!w) continue;
        if (ct.id >= 0) m_controls.insert(ct.id, w);
        if (auto* group = qobject_cast<QGroupBox*>(w)) groups << group;
        if (auto* label = qobject_cast<QLabel*>(w); label && ct.buddy >= 0) buddies << qMakePair(label, ct.buddy);
        if (!ct.tip.isEmpty()) w->setToolTip(ct.tip);
        if (ct.id >= 0) {
            QString name = ct.name;
            if (name.isEmpty() &&
                (ct.kind == ControlKind::Button || ct.kind == ControlKind::DefButton || ct.kind == ControlKind::Check)) {
                name = PlainName(ct.text);
                m_namedByCaption.insert(ct.id);
            }
            if (!name.isEmpty()) {
                w->setAccessibleName(name);
                m_names.insert(ct.id, name);
            }
        }
        if (ct.Has(ControlStyle::TabStop)) {
            if (previousTabStop) QWidget::setTabOrder(previousTabStop, w);
            previousTabStop = w;
        }
    }
    for (const auto& [label, buddyId] : buddies) {
        QWidget* buddy = m_controls.value(buddyId);
        if (!buddy) continue;
        label->setBuddy(buddy);
        const QString name = PlainName(label->text());
        if (!m_names.contains(buddyId)) {
            buddy->setAccessibleName(name);
            m_names.insert(buddyId, name);
        }
    }
    // Frames are drawn behind the controls they surround.
    for (QGroupBox* group : groups) group->lower();
    BindMessageMap();
}

QWidget* Dialog::BuildControl(const ControlTemplate& ct, BaseUnits units) {
    QRect rect = DluToPixels(ct.rect, units);
    QWidget* w = nullptr;
    bool input = true;  // takes the focus when clicked, and with Tab when a tab stop
    switch (ct.kind) {
    case ControlKind::Edit: {
        auto* edit = new EditBox(this);
        edit->setReadOnly(ct.Has(ControlStyle::ReadOnly));
        edit->setAlignment((ct.Has(ControlStyle::Right) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        w = edit;
        break;
    }
    case ControlKind::Combo: {
        auto* combo = new ComboBox(this);
        combo->addItems(ct.items);
        combo->setCurrentIndex(-1);
        rect.setHeight(ClosedListHeight(rect.height(), units));
        w = combo;
        break;
    }
    case ControlKind::Check: {
        // A check box tells its dialog of the operator's click, as a button
        // does; setting its state from the program does not.
        auto* check = new CheckBox(ct.text, this);
        const int id = ct.id;
        connect(check, &QCheckBox::clicked, this, [this, id] { SendCommand(id); });
        w = check;
        break;
    }
    case ControlKind::Button:
    case ControlKind::DefButton: {
        auto* button = new QPushButton(ct.text, this);
        button->setAutoDefault(true);
        if (ct.kind == ControlKind::DefButton) button->setDefault(true);
        const int id = ct.id;
        connect(button, &QPushButton::clicked, this, [this, id] { SendCommand(id); });
        w = button;
        break;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(ct.text, this);
        if (ct.Has(ControlStyle::NoPrefix)) label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = label;
        input = false;
        break;
    }
    case ControlKind::Group:
        w = new GroupBox(ct.text, this, units.cx);
        input = false;
        break;
    case ControlKind::Tab:
        w = new TabControl(this);
        input = false;
        break;
    case ControlKind::Bar:
        w = new LevelBar(this);
        input = false;
        break;
    case ControlKind::List:
        w = new ListView(ct.items, this);
        break;
    case ControlKind::Icon: {
        auto* label = new QLabel(this);
        label->setPixmap(AppIcon().pixmap(rect.size()));
        w = label;
        input = false;
        break;
    }
    }
    w->setGeometry(rect);
    if (input) w->setFocusPolicy(ct.Has(ControlStyle::TabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    if (ct.kind == ControlKind::Tab) w->setFocusPolicy(ct.Has(ControlStyle::TabStop) ? Qt::StrongFocus : Qt::NoFocus);
    return w;
}

void Dialog::BadControl(int id, const char* what) const {
    qFatal("template %d has no %s with id %d", m_nTemplateId, what, id);
}

}  // namespace tk

// What a person would see wrong in a built dialog, checked by measuring: text
// that does not fit its control, controls that overlap, controls that stick
// out of the frame that holds them. CTest runs this at the default font, with
// a scale factor of 2 and with a large desktop font.
#include "resource.h"
#include "tk_dialog.h"
#include "tk_template.h"

#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QtTest>

#include <memory>

namespace {

const QList<int> kTemplates{IDD_ABOUTBOX, IDD_ORVANE_DIALOG, IDD_SETTING_MIPI_ADV, IDD_MIPI_TIMING_GENERATOR};

// A dialog built from its template, pages inside a host window.
tk::Dialog* Build(int id, std::unique_ptr<QWidget>& keep) {
    if (tk::Template(id).window == tk::DialogWindow::Child) {
        keep = std::make_unique<QWidget>();
        auto* page = new tk::Dialog(id);
        page->Create(keep.get());
        return page;
    }
    auto* dialog = new tk::Dialog(id);
    dialog->Create(nullptr);
    keep.reset(dialog);
    return dialog;
}

QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// The widget a template entry became: by id, or by kind, text and position.
QWidget* WidgetOf(tk::Dialog& dialog, const tk::ControlTemplate& ct) {
    if (ct.id >= 0) return dialog.GetDlgItem(ct.id);
    const tk::BaseUnits units = tk::BaseUnitsOf(dialog.font());
    const QRect at = tk::DluToPixels(ct.rect, units);
    for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->pos() != at.topLeft() || w->width() != at.width()) continue;
        if (ct.kind == tk::ControlKind::Group && qobject_cast<tk::GroupBox*>(w)) return w;
        if ((ct.kind == tk::ControlKind::Label || ct.kind == tk::ControlKind::Icon) && qobject_cast<QLabel*>(w))
            return w;
    }
    return nullptr;
}

// Entries the program puts into lists the template leaves empty or holds
// placeholders in: the widest ones must fit too.
QStringList FilledEntries(int templateId, int id) {
    const QStringList pixelFormats{"YUV4:2:2 8bit", "RGB888", "Raw10", "Raw12", "Raw16", "Raw20", "Raw8(16bpp)"};
    if (id == IDC_PIXEL_FORMAT) return pixelFormats;
    if (templateId == IDD_SETTING_MIPI_ADV && id == IDC_PARALLEL_PCLK) return {"148.500000", "1000.000000"};
    if (templateId == IDD_SETTING_MIPI_ADV && id == IDC_DATA_RATE) return {"800.000", "2500.000"};
    return {};
}

}  // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void templates_data();
    void labelsShowTheirWholeText_data() { templates_data(); }
    void labelsShowTheirWholeText();
    void buttonCaptionsFit_data() { templates_data(); }
    void buttonCaptionsFit();
    void listEntriesFit_data() { templates_data(); }
    void listEntriesFit();
    void boxesAreOneTextLineHigh_data() { templates_data(); }
    void boxesAreOneTextLineHigh();
    void controlsDoNotOverlap_data() { templates_data(); }
    void controlsDoNotOverlap();
    void controlsLieInsideTheirFrames_data() { templates_data(); }
    void controlsLieInsideTheirFrames();
    void frameLineRunsThroughTheCaption();
};

void TestLayout::templates_data() {
    QTest::addColumn<int>("templateId");
    for (int id : kTemplates) QTest::newRow(qPrintable(QString::number(id))) << id;
}

void TestLayout::labelsShowTheirWholeText() {
    QFETCH(int, templateId);
    std::unique_ptr<QWidget> keep;
    tk::Dialog* dialog = Build(templateId, keep);
    for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
        if (ct.kind != tk::ControlKind::Label && ct.kind != tk::ControlKind::Group) continue;
        QWidget* w = WidgetOf(*dialog, ct);
        QVERIFY2(w, qPrintable(ct.text));
        const QFontMetrics fm(w->font());
        if (auto* group = qobject_cast<tk::GroupBox*>(w)) {
            QVERIFY2(group->CaptionRect().width() >= fm.horizontalAdvance(ct.text) + 2,
                     qPrintable(QStringLiteral("frame caption \"%1\" cut").arg(ct.text)));
            continue;
        }
        const int needed = fm.horizontalAdvance(ct.text);
        QVERIFY2(needed <= w->width(), qPrintable(QStringLiteral("label \"%1\" needs %2 px, has %3")
                                                      .arg(ct.text)
                                                      .arg(needed)
                                                      .arg(w->width())));
        QVERIFY2(fm.height() <= w->height(), qPrintable(QStringLiteral("label \"%1\" needs %2 px high, has %3")
                                                            .arg(ct.text)
                                                            .arg(fm.height())
                                                            .arg(w->height())));
    }
}

void TestLayout::buttonCaptionsFit() {
    QFETCH(int, templateId);
    std::unique_ptr<QWidget> keep;
    tk::Dialog* dialog = Build(templateId, keep);
    for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
        QWidget* w = dialog->GetDlgItem(ct.id);
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (!button) continue;
        const QFontMetrics fm(button->font());
        QStyle* style = button->style();
        int needed = fm.horizontalAdvance(Plain(button->text()));
        if (qobject_cast<QPushButton*>(button))
            needed += 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        else
            needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        QVERIFY2(needed <= button->width(), qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                                                           .arg(button->text())
                                                           .arg(needed)
                                                           .arg(button->width())));
        QVERIFY2(fm.height() + 4 <= button->height(), qPrintable(button->text()));
    }
}

void TestLayout::listEntriesFit() {
    QFETCH(int, templateId);
    std::unique_ptr<QWidget> keep;
    tk::Dialog* dialog = Build(templateId, keep);
    for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
        if (ct.kind != tk::ControlKind::Combo) continue;
        tk::ComboBox* combo = dialog->Combo(ct.id);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = true;
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        const QFontMetrics fm(combo->font());
        for (const QString& entry : ct.items + FilledEntries(templateId, ct.id)) {
            QVERIFY2(fm.horizontalAdvance(entry) <= field.width(),
                     qPrintable(QStringLiteral("list %1: \"%2\" needs %3 px, the field has %4")
                                    .arg(ct.id)
                                    .arg(entry)
                                    .arg(fm.horizontalAdvance(entry))
                                    .arg(field.width())));
        }
        QVERIFY2(fm.height() <= field.height(), qPrintable(QStringLiteral("list %1: text %2 px high, field %3")
                                                               .arg(ct.id)
                                                               .arg(fm.height())
                                                               .arg(field.height())));
    }
}

// An edit box shows a whole line of text: its text area is at least as high
// as the font.
void TestLayout::boxesAreOneTextLineHigh() {
    QFETCH(int, templateId);
    std::unique_ptr<QWidget> keep;
    tk::Dialog* dialog = Build(templateId, keep);
    for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
        if (ct.kind != tk::ControlKind::Edit) continue;
        tk::EditBox* edit = dialog->Edit(ct.id);
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        option.features = QStyleOptionFrame::None;
        const QRect text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        const int height = text.height() - margins.top() - margins.bottom();
        const int needed = QFontMetrics(edit->font()).height();
        QVERIFY2(needed <= height, qPrintable(QStringLiteral("edit %1: text %2 px high, room for %3")
                                                  .arg(ct.id)
                                                  .arg(needed)
                                                  .arg(height)));
    }
}

void TestLayout::controlsDoNotOverlap() {
    QFETCH(int, templateId);
    std::unique_ptr<QWidget> keep;
    tk::Dialog* dialog = Build(templateId, keep);
    QList<QPair<QString, QWidget*>> controls;
    for (const tk::ControlTemplate& ct : tk::Template(templateId).controls) {
        if (ct.kind == tk::ControlKind::Group || ct.kind == tk::ControlKind::Tab) continue;
        QWidget* w = WidgetOf(*dialog, ct);
        QVERIFY2(w, qPrintable(ct.text));
        controls.append({QStringLiteral("%1 %2 \"%3\"").arg(tk::KindName(ct.kind)).arg(ct.id).arg(ct.text), w});
    }
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            QVERIFY2(!controls[i].second->geometry().intersects(controls[j].second->geometry()),
                     qPrintable(controls[i].first + QStringLiteral(" overlaps ") + controls[j].first));
}

// A control the template places inside a frame lies inside the frame's line
// and clear of its caption.
void TestLayout::controlsLieInsideTheirFrames() {
    QFETCH(int, templateId);
    std::unique_ptr<QWidget> keep;
    tk::Dialog* dialog = Build(templateId, keep);
    const tk::DialogTemplate& tmpl = tk::Template(templateId);
    for (const tk::ControlTemplate& frame : tmpl.controls) {
        if (frame.kind != tk::ControlKind::Group) continue;
        auto* group = qobject_cast<tk::GroupBox*>(WidgetOf(*dialog, frame));
        QVERIFY2(group, qPrintable(frame.text));
        const QRect inside = group->FrameRect().adjusted(1, 1, -1, -1).translated(group->pos());
        const QRect caption = group->CaptionRect().translated(group->pos());
        for (const tk::ControlTemplate& ct : tmpl.controls) {
            if (&ct == &frame || ct.kind == tk::ControlKind::Group) continue;
            QWidget* w = WidgetOf(*dialog, ct);
            QVERIFY2(w, qPrintable(ct.text));
            // Inside by the template's intent: the control's middle (a list's
            // closed part) is within the frame's rectangle.
            if (!group->geometry().contains(w->geometry().center())) continue;
            const QString what =
                QStringLiteral("%1 %2 \"%3\" in \"%4\"").arg(tk::KindName(ct.kind)).arg(ct.id).arg(ct.text, frame.text);
            QVERIFY2(inside.contains(w->geometry()), qPrintable(what + QStringLiteral(" sticks out of the frame")));
            QVERIFY2(!caption.intersects(w->geometry()), qPrintable(what + QStringLiteral(" covers the caption")));
        }
    }
}

void TestLayout::frameLineRunsThroughTheCaption() {
    std::unique_ptr<QWidget> keep;
    tk::Dialog* page = Build(IDD_SETTING_MIPI_ADV, keep);
    const auto groups = page->findChildren<tk::GroupBox*>();
    QCOMPARE(groups.size(), 7);
    for (tk::GroupBox* group : groups) {
        const QRect frame = group->FrameRect();
        const QRect caption = group->CaptionRect();
        QVERIFY(caption.top() <= frame.top());
        QVERIFY(caption.bottom() >= frame.top());
        QCOMPARE(frame.top(), group->fontMetrics().height() / 2 - 1);
        QCOMPARE(frame.bottom(), group->height() - 1);
    }
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"

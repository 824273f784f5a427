#include "StandardTimingDlg.h"

#include "LinkWords.h"
#include "TimingList.h"
#include "TimingPicture.h"
#include "TimingSources.h"
#include "TimingView.h"
#include "numtext.h"
#include "tk_controls.h"
#include "tk_services.h"

#include <QAccessible>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

StandardTimingDlg::StandardTimingDlg(QWidget* owner) : tk::Dialog(IDD, owner) {
    for (const SourceEntry& entry : SourceTable()) m_sources.push_back(entry.make());
}

StandardTimingDlg::~StandardTimingDlg() = default;

void StandardTimingDlg::BindMessageMap() {
    OnClicked(tk::IDOK, this, &StandardTimingDlg::OnBnClickedOk);
    OnClicked(IDC_STD_OPEN, this, &StandardTimingDlg::OnBnClickedOpen);
    OnClicked(IDC_STD_MAKEABLE_ONLY, this, &StandardTimingDlg::ShowRows);
    OnSelChange(IDC_STD_SOURCE, this, &StandardTimingDlg::OnSourceChanged);
    OnSelChange(IDC_PIXEL_FORMAT, this, &StandardTimingDlg::Refresh);
    OnSelChange(IDC_STD_FORMULA, this, &StandardTimingDlg::Refresh);
    OnEditUpdate(IDC_STD_FILTER, this, &StandardTimingDlg::ShowRows);
    for (int id : {IDC_STD_MODELINE, IDC_STD_WIDTH, IDC_STD_HEIGHT, IDC_STD_FPS, IDC_STD_LOAD_LIMIT})
        OnEditUpdate(id, this, &StandardTimingDlg::Refresh);
}

bool StandardTimingDlg::OnInitDialog() {
    tk::Dialog::OnInitDialog();
    tk::ComboBox* formats = Combo(IDC_PIXEL_FORMAT);
    formats->ResetContent();
    for (const char* name : qiv::kPixelFormatNames) formats->AddString(QString::fromLatin1(name));
    formats->SetCurSel(qiv::NormalisedFormatIndex(qiv::PixelFormatIndexFromCode(m_form.nPixelFormat)));
    tk::ComboBox* sources = Combo(IDC_STD_SOURCE);
    sources->ResetContent();
    for (const SourceEntry& entry : SourceTable()) sources->AddString(QString::fromUtf8(entry.name));
    sources->SetCurSel(kCatalogue);
    Combo(IDC_STD_FORMULA)->SetCurSel(kCvt);
    // The fit and the formulas start from the form's picture, the fit from
    // the link check's limit.
    SetDlgItemText(IDC_STD_WIDTH, QString::number(std::int64_t{m_form.nDEPP} * qiv::PixelsPerPclk(FormatIndex())));
    SetDlgItemText(IDC_STD_HEIGHT, QString::number(m_form.nDEPR));
    SetDlgItemText(IDC_STD_FPS, QStringLiteral("60"));
    SetDlgItemText(IDC_STD_LOAD_LIMIT, Text(numtext::FormatShortest(qiv::kLoadOkLimit)));

    // Both say whole sentences: a refusal with its way out, a verdict with
    // what the line needs.
    for (int id : {IDC_STD_STATUS, IDC_STD_VERDICT}) {
        auto* label = qobject_cast<QLabel*>(GetDlgItem(id));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    // With a receiver, "Show only ..." hides what it refuses as well, and
    // says so.
    if (m_pReceiver) {
        const QString name = QString::fromStdString(m_pReceiver->name);
        SetDlgItemText(IDC_STD_MAKEABLE_ONLY, QStringLiteral("Show only what the device &can make and %1 takes")
                                                  .arg(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        GetDlgItem(IDC_STD_MAKEABLE_ONLY)->setToolTip(
            QStringLiteral("Hide the timings whose clock or shape the device cannot make, and those %1 refuses").arg(name));
    }

    auto* list = qobject_cast<tk::ListView*>(GetDlgItem(IDC_STD_LIST));
    m_pRows = new TimingListModel(this);
    if (m_pReceiver) m_pRows->SetReceiverName(QString::fromStdString(m_pReceiver->name));
    m_pShown = new TimingFilterProxy(this);
    m_pShown->setSourceModel(m_pRows);
    list->setModel(m_pShown);
    // Every column as wide as its widest text, so that no verdict is cut.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &StandardTimingDlg::ShowSelection);
    // Enter or a double click on a row the device can make takes it.
    connect(list, &QAbstractItemView::activated, this, [this] {
        if (GetDlgItem(tk::IDOK)->isEnabled()) OnBnClickedOk();
    });

    // The preview fills the group below its caption, placed by the group's
    // layout.
    auto* group = qobject_cast<QGroupBox*>(GetDlgItem(IDC_STD_PREVIEW));
    m_pPreview = new TimingView(group);
    m_pPreview->setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->addWidget(m_pPreview);

    ShowControlsOfSource();
    m_bReady = true;
    Refresh();
    // Typing filters at once; false: the focus is set here.
    GetDlgItem(IDC_STD_FILTER)->setFocus(Qt::OtherFocusReason);
    return false;
}

int StandardTimingDlg::FormatIndex() const { return qiv::NormalisedFormatIndex(Combo(IDC_PIXEL_FORMAT)->GetCurSel()); }

int StandardTimingDlg::SourceIndex() const {
    const int source = Combo(IDC_STD_SOURCE)->GetCurSel();
    return source >= 0 && static_cast<std::size_t>(source) < m_sources.size() ? source : kCatalogue;
}

void StandardTimingDlg::ShowControlsOfSource() {
    const auto table = SourceTable();
    const SourceEntry& current = table[static_cast<std::size_t>(SourceIndex())];
    const QSet<int> shown(current.controls.begin(), current.controls.end());
    for (const SourceEntry& entry : table)
        for (int id : entry.controls) GetDlgItem(id)->setVisible(shown.contains(id));
}

void StandardTimingDlg::OnSourceChanged() {
    ShowControlsOfSource();
    Refresh();
}

void StandardTimingDlg::SetStatus(const QString& text) {
    auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_STD_STATUS));
    if (label->text() == text) return;
    label->setText(text);
    // A screen reader hears the status line change: the reason a selected
    // row cannot be made, why a source lists nothing.
    label->setAccessibleDescription(text);
    QAccessibleEvent changed(label, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void StandardTimingDlg::Refresh() {
    // The boxes filled while the dialog sets itself up notify too.
    if (!m_bReady) return;
    const int source = SourceIndex();
    const SourceInput input{*this, m_form, m_clocks, FormatIndex(), m_pReceiver};
    SourceRows rows = m_sources[static_cast<std::size_t>(source)]->Rows(input);
    m_sourceStatus = rows.status;
    m_pRows->SetRows(std::move(rows.rows));
    ShowRows();
}

void StandardTimingDlg::ShowRows() {
    if (!m_bReady) return;
    const bool filtered = SourceTable()[static_cast<std::size_t>(SourceIndex())].filtered;
    m_pShown->SetFilter(filtered ? GetDlgItemText(IDC_STD_FILTER).trimmed() : QString());
    m_pShown->SetMakeableOnly(filtered && Check(IDC_STD_MAKEABLE_ONLY)->GetCheck());

    auto* list = qobject_cast<tk::ListView*>(GetDlgItem(IDC_STD_LIST));
    // A lone row (a modeline, a fit, a formula's timing) is selected at once.
    if (m_pShown->rowCount() == 1 && list->GetCurSel() < 0)
        list->selectionModel()->setCurrentIndex(m_pShown->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ShowSelection();
}

void StandardTimingDlg::ShowSelection() {
    if (!m_bReady) return;
    auto* list = qobject_cast<tk::ListView*>(GetDlgItem(IDC_STD_LIST));
    const int shown = list->GetCurSel();
    const qiv::TimingRow* row =
        shown >= 0 ? &m_pRows->Row(m_pShown->mapToSource(m_pShown->index(shown, 0)).row()) : nullptr;

    QString status = m_sourceStatus;
    QString verdict;
    if (!row) {
        verdict = m_pShown->rowCount() == 0 ? QString()
                                            : QStringLiteral("Select a timing to see it and how it fits the link.");
    } else if (!row->makeable) {
        // The reason goes to the status line, where a screen reader hears it.
        if (!status.isEmpty()) status += QLatin1Char('\n');
        status += QStringLiteral("The device cannot make %1 %2: %3")
                      .arg(Text(row->name), Text(row->sizeText), Text(row->reason));
    } else if (row->link) {
        const qiv::LinkFigures& link = row->link->link;
        verdict = Text(qiv::VerdictText(link));
        const std::string need = qiv::LineNeedText(link, m_form.dDataRateMbps);
        if (!need.empty()) verdict += QStringLiteral(": ") + Text(need);
        // The verdict says what the load findings would; another problem
        // follows it.
        if (const qiv::Finding* problem = row->link->FirstProblem();
            problem && qiv::FamilyOf(problem->code) != qiv::FindingFamily::Load)
            verdict += QLatin1Char('\n') + Text(qiv::FindingLine(*problem));
    }
    SetStatus(status);
    auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_STD_VERDICT));
    label->setText(verdict);
    label->setAccessibleDescription(verdict);
    GetDlgItem(tk::IDOK)->setEnabled(row && row->makeable && row->record);

    if (row && row->record)
        m_pPreview->SetScene(
            timingview::WithReceiverVerdict(timingview::SceneOf(*row->record, m_clocks, m_pReceiver), m_pReceiver));
    else
        m_pPreview->SetScene({});
    m_pPreview->setVisible(row && row->record);
}

bool StandardTimingDlg::OpenEdid(const QString& path) {
    auto& edid = static_cast<EdidSource&>(*m_sources[kEdid]);
    const bool read = edid.Open(path);
    Refresh();
    return read;
}

void StandardTimingDlg::OnBnClickedOpen() {
    const auto path = tk::services().GetOpenFileName(
        this, {QStringLiteral("Open EDID"), QStringLiteral("EDID (*.bin *.edid);;All files (*)"), QString()});
    if (path) OpenEdid(*path);
}

void StandardTimingDlg::OnBnClickedOk() {
    auto* list = qobject_cast<tk::ListView*>(GetDlgItem(IDC_STD_LIST));
    const int shown = list->GetCurSel();
    if (shown < 0) return;
    const qiv::TimingRow& row = m_pRows->Row(m_pShown->mapToSource(m_pShown->index(shown, 0)).row());
    if (!row.makeable || !row.record) return;
    m_take = qiv::TimingTake{qiv::TimingOf(*row.record), row.record->dPclkMHz, FormatIndex()};
    EndDialog(tk::IDOK);
}

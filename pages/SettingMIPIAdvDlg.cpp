#include "SettingMIPIAdvDlg.h"

#include "LinkCheck.h"
#include "MIPITimingGeneratorDlg.h"
#include "QIVSettingHelper.h"
#include "StandardTimingDlg.h"
#include "TimingModel.h"
#include "TimingSynthesis.h"
#include "numtext.h"
#include "resource.h"
#include "tk_services.h"
#include "wrap32.h"


#include <QWidget>

#include <algorithm>
#include <array>

namespace {

// List text of the device's parallel pixel clock, "%lf"; the data rate's is
// the link panel's (LinkPanel::DataRateText).
QString PclkText(double mhz) { return QString::fromStdString(numtext::FormatFixed(mhz, qiv::kPclkDecimals)); }

// The device lists hold at most this many entries.
constexpr int kMaxDeviceListEntries = 99;

// The ten timing boxes in the order the loads and stores visit them.
struct TimingBox {
    int id;
    std::int32_t sQIVSettingInfo2::*field;
};
constexpr std::array<TimingBox, 10> kTimingBoxes{{
    {IDC_VSSP, &sQIVSettingInfo2::nVSSP},
    {IDC_VSPP, &sQIVSettingInfo2::nVSPP},
    {IDC_HSSP, &sQIVSettingInfo2::nHSSP},
    {IDC_HSIP, &sQIVSettingInfo2::nHSIP},
    {IDC_HSPP, &sQIVSettingInfo2::nHSPP},
    {IDC_HSPR, &sQIVSettingInfo2::nHSPR},
    {IDC_DESP, &sQIVSettingInfo2::nDESP},
    {IDC_DEPP, &sQIVSettingInfo2::nDEPP},
    {IDC_DEPR, &sQIVSettingInfo2::nDEPR},
    {IDC_DEIP, &sQIVSettingInfo2::nDEIP},
}};

}  // namespace

SettingMIPIAdvDlg::SettingMIPIAdvDlg(QWidget* parent) : TabDialog(IDD, parent) {}

// The settings object belongs to the host and may already be gone.
SettingMIPIAdvDlg::~SettingMIPIAdvDlg() = default;

void SettingMIPIAdvDlg::BindMessageMap() {
    for (int id : {IDC_ACTIVE_WIDTH, IDC_ACTIVE_HEIGHT, IDC_VSSP, IDC_VSPP, IDC_HSSP, IDC_HSIP, IDC_HSPP,
                   IDC_HSPR, IDC_DESP, IDC_DEIP})
        OnEditUpdate(id, this, &SettingMIPIAdvDlg::Recalculate);
    OnEditUpdate(IDC_DEPP, this, &SettingMIPIAdvDlg::OnEnUpdateDEPP);
    OnEditUpdate(IDC_DEPR, this, &SettingMIPIAdvDlg::OnEnUpdateDEPR);
    OnSelChange(IDC_PARALLEL_PCLK, this, &SettingMIPIAdvDlg::OnSelChangeParallelPclk);
    for (int id : {IDC_PIXEL_FORMAT, IDC_DATA_RATE, IDC_LANE_COUNT})
        OnSelChange(id, this, &SettingMIPIAdvDlg::ShowLinkCheck);
    OnClicked(IDC_CONTINUOUS_CLOCK, this, &SettingMIPIAdvDlg::ShowLinkCheck);
    OnClicked(IDC_EASY_TIMING_GENERATOR, this, &SettingMIPIAdvDlg::OnBnClickedEasyTimingGenerator);
    OnClicked(IDC_STANDARD_TIMING, this, &SettingMIPIAdvDlg::OnBnClickedStandardTiming);
    OnClicked(IDC_LINK_USE_RATE, this, &SettingMIPIAdvDlg::OnBnClickedUseRate);
    OnClicked(IDC_LINK_USE_LANES, this, &SettingMIPIAdvDlg::OnBnClickedUseLanes);
    OnSelChange(IDC_LINK_RECEIVER, this, &SettingMIPIAdvDlg::OnSelChangeReceiver);
}

void SettingMIPIAdvDlg::DoDataExchange(tk::DataExchange& dx) {
    TabDialog::DoDataExchange(dx);
    m_cmbSyncMode = Combo(IDC_SYNC_MODE);
    m_cmbSyncPolarity = Combo(IDC_SYNC_POLARITY);
    m_cmbSyncStretch = Combo(IDC_SYNC_STRETCH);
}

bool SettingMIPIAdvDlg::OnInitDialog() {
    TabDialog::OnInitDialog();
    m_link.Init();
    m_nFormWidth = width();
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        m_formPlaces.append({control, control->pos()});
        m_formExtent |= control->geometry();
    }
    PlaceForm();
    return true;
}

void SettingMIPIAdvDlg::resizeEvent(QResizeEvent* event) {
    TabDialog::resizeEvent(event);
    PlaceForm();
}

void SettingMIPIAdvDlg::PlaceForm() {
    if (m_formPlaces.isEmpty()) return;
    // The controls' extent, not the template's box, is centred: the
    // template's margins differ left and right.
    const int spare = width() - m_formExtent.left() - (m_formExtent.right() + 1);
    const QPoint offset(width() > m_nFormWidth ? std::max(0, spare / 2) : 0, 0);
    for (const auto& [control, place] : m_formPlaces)
        if (control) control->move(place + offset);
    m_link.Place();
}

// --- first fill and reload -------------------------------------------------

void SettingMIPIAdvDlg::FillPage() {
    m_clocks = CQIVSettingHelper::Clocks();
    tk::ComboBox* formats = Combo(IDC_PIXEL_FORMAT);
    formats->ResetContent();
    for (const char* name : qiv::kPixelFormatNames) formats->AddString(QString::fromLatin1(name));
    LoadReceiverList();
    InitFromSetting();
    ShowInitialOutputInfo();
}

int SettingMIPIAdvDlg::InitFromSetting() { return LoadOrSelect(true); }

int SettingMIPIAdvDlg::LoadFromSetting() { return LoadOrSelect(false); }

// The first fill (refillLists) and the reload differ only in whether the two
// device lists are rebuilt or just searched for the record's values.
int SettingMIPIAdvDlg::LoadOrSelect(bool refillLists) {
    const sQIVSettingInfo2& info = *m_pSetting;
    m_loaded = info;
    m_bLoaded = true;
    LoadActiveVideo();
    LoadExtSync();
    LoadVideoTiming();
    LoadPclkList(!refillLists);
    ShowOutputInfo();
    Combo(IDC_BYTE_SWAP)->SetCurSel(qiv::ByteSwapIndexForList(info.nByteSwap));
    Check(IDC_CONTINUOUS_CLOCK)->SetCheck(info.bContinuousClock != 0);
    Combo(IDC_PIXEL_FORMAT)->SetCurSel(qiv::PixelFormatIndexFromCode(info.nPixelFormat));
    Combo(IDC_LANE_COUNT)->SetCurSel(qiv::LaneIndexForList(info.nLaneIndex));
    LoadDataRateList(!refillLists);
    ShowLinkCheck();
    return 1;
}

int SettingMIPIAdvDlg::LoadActiveVideo() {
    const std::int32_t width = m_pSetting->nActiveWidth;
    const std::int32_t height = m_pSetting->nActiveHeight;
    SetDlgItemInt(IDC_ACTIVE_WIDTH, width);
    SetDlgItemInt(IDC_ACTIVE_HEIGHT, height);
    SetDlgItemInt(IDC_DEPP, width);
    SetDlgItemInt(IDC_DEPR, height);
    return 1;
}

int SettingMIPIAdvDlg::LoadExtSync() {
    const qiv::ExtSync sync = qiv::UnpackExtSync(m_pSetting->nExtSyncMode);
    m_cmbSyncMode->SetCurSel(sync.mode);
    m_cmbSyncPolarity->SetCurSel(sync.polarity);
    m_cmbSyncStretch->SetCurSel(sync.stretch);
    return 1;
}

int SettingMIPIAdvDlg::LoadVideoTiming() {
    // Every box change below may store the form into the record (while live),
    // so all ten values are taken before the first box changes.
    std::array<std::int32_t, kTimingBoxes.size()> values{};
    for (std::size_t i = 0; i < kTimingBoxes.size(); ++i) values[i] = m_pSetting->*kTimingBoxes[i].field;
    for (std::size_t i = 0; i < kTimingBoxes.size(); ++i) SetDlgItemInt(kTimingBoxes[i].id, values[i]);
    return 1;
}

int SettingMIPIAdvDlg::LoadPclkList(bool selectOnly) {
    tk::ComboBox* list = Combo(IDC_PARALLEL_PCLK);
    if (!selectOnly) {
        for (int i = 0; i < kMaxDeviceListEntries; ++i) {
            double mhz = 0.0;
            if (CQIVSettingHelper::EnumPclkFreq(m_strSettingPath.c_str(), i, &mhz, 0) != 0) break;
            list->InsertString(i, PclkText(mhz));
        }
    }
    list->SelectString(PclkText(m_pSetting->dPclkMHz));
    return 1;
}

void SettingMIPIAdvDlg::LoadDataRateList(bool selectOnly) {
    tk::ComboBox* list = Combo(IDC_DATA_RATE);
    if (!selectOnly) {
        list->ResetContent();
        for (int i = 0; i < kMaxDeviceListEntries; ++i) {
            double mbps = 0.0;
            if (CQIVSettingHelper::EnumTxClockFreq(m_strSettingPath.c_str(), i, &mbps) != 0) break;
            list->InsertString(i, LinkPanel::DataRateText(mbps));
        }
    }
    list->SelectString(LinkPanel::DataRateText(m_pSetting->dDataRateMbps));
}

// --- store -----------------------------------------------------------------

int SettingMIPIAdvDlg::StoreToSetting() {
    ReadForm(*m_pSetting);
    return 1;
}

int SettingMIPIAdvDlg::StoreActiveVideo() {
    ReadActiveVideo(*m_pSetting);
    return 1;
}

int SettingMIPIAdvDlg::StoreVideoTiming() {
    ReadVideoTiming(*m_pSetting);
    return 1;
}

void SettingMIPIAdvDlg::ReadForm(sQIVSettingInfo2& info) const {
    ReadActiveVideo(info);
    info.nExtSyncMode = qiv::PackExtSync(
        {m_cmbSyncMode->GetCurSel(), m_cmbSyncPolarity->GetCurSel(), m_cmbSyncStretch->GetCurSel()});
    ReadVideoTiming(info);
    // Without a selected clock there is no text to read; the record keeps
    // the clock it has.
    tk::ComboBox* pclk = Combo(IDC_PARALLEL_PCLK);
    if (pclk->GetCurSel() >= 0) {
        const QByteArray text = pclk->GetLBText(pclk->GetCurSel()).toUtf8();
        info.dPclkMHz = numtext::ToDouble(text.toStdString());
    }
    info.nFrameWidth = GetDlgItemInt(IDC_FRAME_WIDTH);
    info.nFrameHeight = GetDlgItemInt(IDC_FRAME_HEIGHT);
    info.nByteSwap = qiv::ByteSwapFromIndex(Combo(IDC_BYTE_SWAP)->GetCurSel());
    info.bContinuousClock = Check(IDC_CONTINUOUS_CLOCK)->GetCheck() ? 1 : 0;
    info.nPixelFormat = qiv::PixelFormatCodeFromIndex(Combo(IDC_PIXEL_FORMAT)->GetCurSel());
    info.nLaneIndex = Combo(IDC_LANE_COUNT)->GetCurSel();
    tk::ComboBox* rate = Combo(IDC_DATA_RATE);
    if (rate->GetCurSel() >= 0) {
        const QByteArray text = rate->GetLBText(rate->GetCurSel()).toUtf8();
        info.dDataRateMbps = numtext::ToDouble(text.toStdString());
    } else {
        info.dDataRateMbps = qiv::kDefaultDataRateMbps;
    }
}

void SettingMIPIAdvDlg::ReadActiveVideo(sQIVSettingInfo2& info) const {
    info.nActiveWidth = GetDlgItemInt(IDC_ACTIVE_WIDTH);
    info.nActiveHeight = GetDlgItemInt(IDC_ACTIVE_HEIGHT);
    info.nDEPP = GetDlgItemInt(IDC_DEPP);
    info.nDEPR = GetDlgItemInt(IDC_DEPR);
    const int format = Combo(IDC_PIXEL_FORMAT)->GetCurSel();
    info.nBusBits = qiv::BusBitsFromIndex(format);
    info.nWordBits = qiv::WordBitsFromIndex(format);
}

void SettingMIPIAdvDlg::ReadVideoTiming(sQIVSettingInfo2& info) const {
    std::array<std::int32_t, kTimingBoxes.size()> values{};
    for (std::size_t i = 0; i < kTimingBoxes.size(); ++i) values[i] = GetDlgItemInt(kTimingBoxes[i].id);
    for (std::size_t i = 0; i < kTimingBoxes.size(); ++i) info.*kTimingBoxes[i].field = values[i];
}

// --- output information and live recalculation -----------------------------

int SettingMIPIAdvDlg::ShowOutputInfo() {
    const std::int32_t frameWidth = m_pSetting->nFrameWidth;
    const std::int32_t frameHeight = m_pSetting->nFrameHeight;
    const double fps = CQIVSettingHelper::CalculateFPS(m_pSetting);
    SetDlgItemInt(IDC_FRAME_WIDTH, frameWidth);
    SetDlgItemInt(IDC_FRAME_HEIGHT, frameHeight);
    SetDlgItemText(IDC_FPS, QString::fromStdString(numtext::FormatFixed(fps, 3)));
    return 1;
}

// The frame rate shown right after the first fill, computed from the record
// before the first recalculation has set its frame size.
void SettingMIPIAdvDlg::ShowInitialOutputInfo() {
    const sQIVSettingInfo2& info = *m_pSetting;
    SetDlgItemInt(IDC_FRAME_WIDTH, qiv::FrameWidth(info.nHSIP, info.nHSPP));
    SetDlgItemInt(IDC_FRAME_HEIGHT, qiv::FrameHeight(info.nVSSP, info.nVSPP));
    SetDlgItemText(IDC_FPS, QString::fromStdString(numtext::FormatFixed(qiv::FirstShownFrameRate(info), 3)));
}

void SettingMIPIAdvDlg::RecalculatePage() {
    StoreToSetting();
    qiv::UpdateFrameSize(*m_pSetting);
    ShowOutputInfo();
    ShowLinkCheck();
}

// DEPP carries the active width: mirror it into the read-only Width box, whose
// own update notification recalculates once more with the new width.
void SettingMIPIAdvDlg::OnEnUpdateDEPP() {
    Recalculate();
    SetDlgItemInt(IDC_ACTIVE_WIDTH, GetDlgItemInt(IDC_DEPP));
}

void SettingMIPIAdvDlg::OnEnUpdateDEPR() {
    Recalculate();
    SetDlgItemInt(IDC_ACTIVE_HEIGHT, GetDlgItemInt(IDC_DEPR));
}

// A PCLK pick recalculates while that is allowed; the link panel follows
// the pick either way.
void SettingMIPIAdvDlg::OnSelChangeParallelPclk() {
    if (Recalculate() != 1) ShowLinkCheck();
}

// --- CSI-2 link panel ---------------------------------------------------------

void SettingMIPIAdvDlg::ShowLinkCheck() {
    sQIVSettingInfo2 form = *m_pSetting;
    ReadForm(form);
    m_link.Show(form, m_clocks, ApplyNotes(), Receiver(), m_receivers ? m_receivers->Notes() : QStringList());
}

// The receivers are read once, when the page is first filled: the built-in
// profiles, the user's own, and the choice kept from the last run.
void SettingMIPIAdvDlg::LoadReceiverList() {
    if (!m_receivers) m_receivers.emplace(ReceiverChoice::Load());
    tk::ComboBox* list = Combo(IDC_LINK_RECEIVER);
    list->ResetContent();
    for (const QString& entry : m_receivers->Entries()) list->AddString(entry);
    list->SetCurSel(m_receivers->Index());
}

const qiv::ReceiverProfile* SettingMIPIAdvDlg::Receiver() const {
    return m_receivers ? m_receivers->Profile() : nullptr;
}

// The operator's pick is kept at once, for the next start; the settings
// file never hears of it.
void SettingMIPIAdvDlg::OnSelChangeReceiver() {
    if (!m_receivers) return;
    m_receivers->Choose(Combo(IDC_LINK_RECEIVER)->GetCurSel());
    ShowLinkCheck();
}

void SettingMIPIAdvDlg::OnBnClickedUseRate() {
    if (m_link.UseRate()) ShowLinkCheck();
}

void SettingMIPIAdvDlg::OnBnClickedUseLanes() {
    if (m_link.UseLanes()) ShowLinkCheck();
}

std::vector<qiv::ApplyNote> SettingMIPIAdvDlg::ApplyNotes() const {
    if (!m_bLoaded || !m_pSetting) return {};
    sQIVSettingInfo2 form = *m_pSetting;
    ReadForm(form);
    std::vector<qiv::ApplyNote> notes = qiv::FormNormalisations(m_loaded, form, m_clocks);
    for (qiv::ApplyNote& note : qiv::SizeNormalisations(m_loaded, form)) notes.push_back(std::move(note));
    return notes;
}

// --- easy timing generator -------------------------------------------------

void SettingMIPIAdvDlg::OnBnClickedEasyTimingGenerator() {
    MIPITimingGeneratorDlg dlg(window());

    // Pre-fill from the page's boxes, unsaved edits included.
    dlg.m_nPixelFormatIndex = Combo(IDC_PIXEL_FORMAT)->GetCurSel();
    const std::int32_t depp = GetDlgItemInt(IDC_DEPP);
    dlg.m_nWidth = qiv::IsPixelFormat24Bit(dlg.m_nPixelFormatIndex) ? depp : wrap32::Mul(depp, 2);
    dlg.m_nHeight = GetDlgItemInt(IDC_DEPR);
    dlg.m_dFrameRate = GetDlgItemDouble(IDC_FPS);
    dlg.m_nVBlank = GetDlgItemInt(IDC_VSSP);
    dlg.m_bSeparateHsDe = GetDlgItemInt(IDC_HSPP) != depp ? 1 : 0;

    if (dlg.DoModal() != tk::IDOK) return;

    // The chosen format stands even when the synthesis refuses.
    Combo(IDC_PIXEL_FORMAT)->SetCurSel(dlg.m_nPixelFormatIndex);
    ShowLinkCheck();

    const TimingSynthesisResult result =
        SynthesizeTiming(dlg.m_nWidth, dlg.m_nHeight, dlg.m_dFrameRate, dlg.m_nVBlank, dlg.m_bSeparateHsDe != 0,
                         dlg.m_nPixelFormatIndex);
    if (!result.bSuccess) {
        tk::services().MessageBox(this, QStringLiteral("Error: Input FPS too fast."), QStringLiteral("Error"),
                                  tk::Icon::Error);
        return;
    }

    TakeAndShow(GeneratorTake(result, dlg.m_nPixelFormatIndex));
}

// The record takes the timing, and the page shows what it took: the format
// and the clock in their lists, the ten values in their boxes. Each box
// change stores the form again while the page is live, which leaves the same
// record (Width/Height follow DEPP/DEPR, the format is the one picked).
void SettingMIPIAdvDlg::TakeAndShow(const qiv::TimingTake& take) {
    if (take.pixelFormatIndex) Combo(IDC_PIXEL_FORMAT)->SetCurSel(*take.pixelFormatIndex);
    qiv::TakeTiming(*m_pSetting, take);
    Combo(IDC_PARALLEL_PCLK)->SelectString(PclkText(m_pSetting->dPclkMHz));
    LoadVideoTiming();
    qiv::UpdateFrameSize(*m_pSetting);
    ShowLinkCheck();
}

// --- standard timings ---------------------------------------------------------

void SettingMIPIAdvDlg::OnBnClickedStandardTiming() {
    StandardTimingDlg dlg(window());
    dlg.m_form = *m_pSetting;
    ReadForm(dlg.m_form);
    dlg.m_clocks = m_clocks;
    dlg.m_pReceiver = Receiver();
    if (dlg.DoModal() != tk::IDOK || !dlg.m_take) return;
    TakeAndShow(*dlg.m_take);
}

#include "MIPITimingGeneratorDlg.h"

#include "QIVSettingInfo.h"
#include "resource.h"

MIPITimingGeneratorDlg::MIPITimingGeneratorDlg(QWidget* owner) : tk::Dialog(IDD, owner) {}

void MIPITimingGeneratorDlg::BindMessageMap() {
    OnClicked(tk::IDOK, this, &MIPITimingGeneratorDlg::OnBnClickedOk);
}

void MIPITimingGeneratorDlg::DoDataExchange(tk::DataExchange& dx) {
    tk::Dialog::DoDataExchange(dx);
    dx.Text(IDC_GEN_WIDTH, m_nWidth);
    dx.Text(IDC_GEN_HEIGHT, m_nHeight);
    dx.Text(IDC_GEN_FRAME_RATE, m_dFrameRate);
    dx.Text(IDC_GEN_VBLANK, m_nVBlank);
    dx.Check(IDC_SEPARATE_HS_DE, m_bSeparateHsDe);
}

bool MIPITimingGeneratorDlg::OnInitDialog() {
    tk::Dialog::OnInitDialog();
    tk::ComboBox* formats = Combo(IDC_PIXEL_FORMAT);
    formats->ResetContent();
    for (const char* name : qiv::kPixelFormatNames) formats->AddString(QString::fromLatin1(name));
    formats->SetCurSel(m_nPixelFormatIndex);
    UpdateData(false);
    return true;
}

// A field that does not parse keeps the dialog open with the focus on it.
void MIPITimingGeneratorDlg::OnBnClickedOk() {
    if (!UpdateData(true)) return;
    m_nPixelFormatIndex = Combo(IDC_PIXEL_FORMAT)->GetCurSel();
    EndDialog(tk::IDOK);
}

// "MIPI Easy Timing Generator": asks for a resolution, a pixel format, a frame
// rate, a V-blank length and whether HS and DE are separate. It only collects
// the values; the settings page that opens it applies the result.
#pragma once

#include "resource.h"
#include "tk_dialog.h"

#include <cstdint>

class MIPITimingGeneratorDlg : public tk::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_MIPI_TIMING_GENERATOR;

    explicit MIPITimingGeneratorDlg(QWidget* owner = nullptr);

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nPixelFormatIndex = -1;  // -1: no format selected
    double m_dFrameRate = 0.0;
    std::int32_t m_nVBlank = 0;
    std::int32_t m_bSeparateHsDe = 0;

    void OnBnClickedOk();

protected:
    void BindMessageMap() override;
    void DoDataExchange(tk::DataExchange& dx) override;
    bool OnInitDialog() override;
};

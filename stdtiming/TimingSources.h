// Where the Standard Timing dialog's rows come from. Each source is a small
// class that turns its inputs into rows and a status line; kSourceTable
// names it in the Source list with the controls it shows, so that a new
// source is one class and one row of that table.
#pragma once

#include "LinkCheck.h"
#include "QIVSettingInfo.h"
#include "StandardTiming.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace tk {
class Dialog;
}

// What every source reads: the dialog (for its own input boxes), the
// settings page's form (its link judges the rows), the device's clocks, the
// pixel format chosen in the dialog, and the receiver chosen on the settings
// page (null for none), which judges the rows too and bounds the fit.
struct SourceInput {
    const tk::Dialog& dialog;
    const sQIVSettingInfo2& form;
    const qiv::DeviceClocks& clocks;
    int formatIndex;
    const qiv::ReceiverProfile* receiver = nullptr;
};

struct SourceRows {
    std::vector<qiv::TimingRow> rows;
    QString status;  // what the source has to say: a file read, why nothing is listed
};

class TimingSource {
public:
    virtual ~TimingSource() = default;
    virtual SourceRows Rows(const SourceInput& in) const = 0;
};

// Every CTA-861 video format and VESA DMT mode.
class CatalogueSource : public TimingSource {
public:
    SourceRows Rows(const SourceInput& in) const override;
};

// The timings of the EDID file opened last.
class EdidSource : public TimingSource {
public:
    // Reads the file; false with the reason in the status when it cannot.
    bool Open(const QString& path);
    SourceRows Rows(const SourceInput& in) const override;

private:
    std::vector<qiv::StandardTiming> m_timings;
    QString m_status;
};

// The modeline typed in IDC_STD_MODELINE.
class ModelineSource : public TimingSource {
public:
    SourceRows Rows(const SourceInput& in) const override;
};

// The timing fitted to the link for the width, height, frame rate and load
// limit typed in.
class FitSource : public TimingSource {
public:
    SourceRows Rows(const SourceInput& in) const override;
};

// The timing that the formula picked in IDC_STD_FORMULA (CVT, CVT-RB,
// CVT-RB2, GTF, in that order) gives for the width, height and rate typed in.
class FormulaSource : public TimingSource {
public:
    SourceRows Rows(const SourceInput& in) const override;
};

// One entry of the Source list: its text, the controls it shows (the others
// of the table are hidden), whether the filter and "Show only ..." apply, and
// how to make it.
struct SourceEntry {
    const char* name;
    std::initializer_list<int> controls;
    bool filtered;
    std::function<std::unique_ptr<TimingSource>()> make;
};

// The sources in the order of the Source list.
std::span<const SourceEntry> SourceTable();

// "1125" for a whole number of lines, else one decimal: "1234.1".
QString LinesText(double lines);

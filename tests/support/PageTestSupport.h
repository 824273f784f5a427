// The settings page under test:
//
//  - CountingPage is the settings page with its Recalculate calls counted;
//  - StandalonePage is a page without a host over its own settings object;
//  - the rest reads and types into a dialog's controls as an operator would.
#pragma once

#include "QIVSettingHelper.h"
#include "SettingMIPIAdvDlg.h"
#include "ScriptedServices.h"
#include "TestFiles.h"
#include "resource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport {

// The settings page with every Recalculate counted: `calls` counts every call,
// `live` the ones that stored the form (returned 1); `stored` holds the record
// as each live call left it.
class CountingPage : public SettingMIPIAdvDlg {
public:
    using SettingMIPIAdvDlg::SettingMIPIAdvDlg;
    int calls = 0;
    int live = 0;
    QList<sQIVSettingInfo2> stored;
    int Recalculate() override;
    void ResetCounts();
};

// A page without a host, over its own settings object. The record starts from
// the library's constructor values, edited by `edit`; InitPage runs unless
// `init` is false.
struct StandalonePage {
    CQIVSettingHelper setting;
    CountingPage page;

    explicit StandalonePage(const std::function<void(sQIVSettingInfo2&)>& edit = {}, bool init = true);
    sQIVSettingInfo2& record() { return setting; }
};

inline QString Text(const tk::Dialog& dialog, int id) { return dialog.GetDlgItemText(id); }

// Clears a box, then types `keys` into it as an operator would.
void Type(tk::Dialog& dialog, int id, const QString& keys);

// The entry texts of a list, in order.
QStringList Entries(const tk::Dialog& dialog, int id);

// The selected entry's text, or "<none>".
QString Selected(const tk::Dialog& dialog, int id);

// Every box of the settings page and the selection of every list, as the
// operator sees them.
QStringList PageView(const tk::Dialog& page);

}  // namespace testsupport

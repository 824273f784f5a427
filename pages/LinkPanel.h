// The settings page's "CSI-2 Link" panel (template 129): the load bar, the
// load, the verdict, the line and burst times, the way-out buttons, and the
// findings: every note and finding, one to a line, wrapped to the panel's
// width and scrolled when there are more than it holds. No text is cut.
//
// It shows the link check of the record as the page's form would store it,
// and the page's notes on what the next Apply changes ahead of the findings.
// With a receiver chosen in the page's "Receiver" list, its line says whether
// the receiver takes the stream or its first reason, with the profile's note,
// its rx- findings join the others, and the way-out buttons keep to what the
// receiver takes (and show while it refuses the lane count or the rate, even
// with the link OK).
// It stores nothing: the way-out buttons only pick an entry of the page's
// data-rate or lane-count list, as the operator's own pick would, and the
// page then shows the check again.
#pragma once

#include "Findings.h"
#include "LinkCheck.h"
#include "QIVSettingInfo.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace tk {
class Dialog;
}

class LinkPanel {
public:
    // The text of a data rate in the page's data-rate list, "%.3f": the
    // page fills the list with it and the way-out button finds its entry.
    static QString DataRateText(double mbps);

    // The panel's controls are those of `page`.
    explicit LinkPanel(tk::Dialog& page) : m_page(page) {}

    // Hides the way-out buttons (they show only while they offer a way out)
    // and puts the findings into their scrolled, wrapped area.
    void Init();

    // Puts the shown way-out buttons into their place in the panel, first
    // come first, after the page has moved its controls.
    void Place();

    // Checks the link for `form` against `clocks` and, when one is chosen,
    // `receiver`, and shows the result; `notes` (the page's notes on what
    // Apply changes) come first among the findings, then the errors and
    // warnings, then the record's notes. The receiver's line says whether it
    // takes the stream (or its first reason), its note, then `receiverNotes`
    // (the receiver list's own notes).
    void Show(const sQIVSettingInfo2& form, const qiv::DeviceClocks& clocks, const std::vector<qiv::ApplyNote>& notes,
              const qiv::ReceiverProfile* receiver = nullptr, const QStringList& receiverNotes = {});

    // The way-out buttons: pick the data rate or lane count they offer in the
    // page's list. False, picking nothing, when the button offers none.
    bool UseRate();
    bool UseLanes();

private:
    // The buttons that take the way out to OK, while the verdict is tight or
    // over or the receiver refuses the lane count or the data rate.
    void ShowWayOut(const qiv::LinkReport& report);

    tk::Dialog& m_page;
    // The way-out buttons' places, from the panel frame's top left corner:
    // the first shown button takes the first, whichever it is.
    QPoint m_wayOutSlots[2];
    QWidget* m_pFrame = nullptr;
    // What the way-out buttons pick: a data-rate list entry, a lane-count
    // list entry; -1 when the button is hidden.
    int m_nWayOutRateIndex = -1;
    int m_nWayOutLaneIndex = -1;
};

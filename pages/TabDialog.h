// The contract between the main dialog's tab host and its pages.
//
// A page is a child dialog that edits the one settings object in place. The
// host sets m_pSetting and m_strSettingPath, then calls InitPage once; from then on the page keeps
// the record equal to its form. The page never owns the settings object: its
// destructor must not touch it, since the host frees the object first.
#pragma once

#include "Findings.h"
#include "ReceiverProfile.h"
#include "tk_dialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CQIVSettingHelper;

// What a page may ask of the dialog that hosts it.
class TabHost {
public:
    virtual void OnApply() = 0;
    // What the next Apply changes in the settings file that the pages cannot
    // show (TabDialog::ApplyNotes of every page), none when nothing.
    virtual std::vector<qiv::ApplyNote> ApplyNotes() const { return {}; }
    // The receiver the operator chose (TabDialog::Receiver of the first page
    // that has one); null for none.
    virtual const qiv::ReceiverProfile* Receiver() const { return nullptr; }

protected:
    ~TabHost() = default;
};

class TabDialog : public tk::Dialog {
    Q_OBJECT
public:
    explicit TabDialog(int templateId, QWidget* parent = nullptr);
    ~TabDialog() override;

    CQIVSettingHelper* m_pSetting = nullptr;  // not owned
    // The settings file the host works on (UTF-8): the device library's
    // calls about the device's clocks are made for it.
    std::string m_strSettingPath;
    std::int32_t m_bPageReady = 0;             // 1 once InitPage has filled the page
    std::int32_t m_bRecalcEnabled = 0;         // 1 while live recalculation is allowed

    // Fills the page (FillPage), then sets both flags.
    void InitPage();
    // Copy every control into the record. Returns 1. A page without a form
    // has nothing to copy.
    virtual int StoreToSetting() { return 1; }
    // Show the record again, without rebuilding device-supplied lists. Returns 1.
    virtual int LoadFromSetting() = 0;
    // When both flags are 1: bring the page up to date with its form and the
    // record (RecalculatePage) and return 1; otherwise change nothing and
    // return 0.
    virtual int Recalculate();
    void EnableRecalc(bool enable);
    // Show frame width, frame height and frame rate. Returns 1. A page that
    // shows them some other way has nothing to do.
    virtual int ShowOutputInfo() { return 1; }
    // Whether the page has a form that StoreToSetting copies into the record.
    // A page without one only shows the record.
    virtual bool HasForm() const { return true; }
    // The host has just shown the page, after the page left behind stored
    // its form.
    virtual void OnSetActive() {}
    // The values of the record as last loaded that the page's form cannot
    // show, and that the next store therefore changes, one note each naming
    // the value and what Apply writes (none when none).
    virtual std::vector<qiv::ApplyNote> ApplyNotes() const { return {}; }
    // The receiver the operator chose on this page; null for none (or a page
    // without a receiver list). The profile lives as long as the page.
    virtual const qiv::ReceiverProfile* Receiver() const { return nullptr; }

protected:
    // Fill the lists, show the record and show the initial output information.
    virtual void FillPage() = 0;
    // What Recalculate does while both flags are 1: for a page with a form,
    // store it, recompute the frame size and show the output information.
    virtual void RecalculatePage() = 0;

    // Both flags start cleared: the page is not ready until InitPage.
    bool OnInitDialog() override;
    // Enter in a page applies the settings through the host.
    void OnOK() override;
    // Escape is not the page's: it travels on to the host dialog, whose
    // Cancel ends the run.
    void ChildDialogKey(QKeyEvent* event) override;
};

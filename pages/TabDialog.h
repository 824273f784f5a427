// The contract between the main dialog's tab host and its pages.
//
// A page is a child dialog that edits the one settings object in place. The
// host sets m_pSetting and m_strSettingPath, then calls InitPage once; from then on the page keeps
// the record equal to its form. The page never owns the settings object: its
// destructor must not touch it, since the host frees the object first.
#pragma once

#include "tk_dialog.h"

#include <cstdint>
#include <string>

class CQIVSettingHelper;

// What a page may ask of the dialog that hosts it.
class TabHost {
public:
    virtual void OnApply() = 0;
    // What the next Apply changes in the settings file that the pages cannot
    // show (TabDialog::ApplyNotes of every page), "" when nothing.
    virtual QString ApplyNotes() const { return {}; }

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

    // Fill the lists, show the record, show the initial output information,
    // then set both flags.
    virtual void InitPage() = 0;
    // Copy every control into the record. Returns 1.
    virtual int StoreToSetting() = 0;
    // Show the record again, without rebuilding device-supplied lists. Returns 1.
    virtual int LoadFromSetting() = 0;
    // When both flags are 1: store, recompute the frame size, show the output
    // information and return 1; otherwise change nothing and return 0.
    virtual int Recalculate() = 0;
    virtual void EnableRecalc(bool enable) = 0;
    // Show frame width, frame height and frame rate. Returns 1.
    virtual int ShowOutputInfo() = 0;
    // Whether the page has a form that StoreToSetting copies into the record.
    // A page without one only shows the record.
    virtual bool HasForm() const { return true; }
    // The host has just shown the page, after the page left behind stored
    // its form.
    virtual void OnSetActive() {}
    // The values of the record as last loaded that the page's form cannot
    // show, and that the next store therefore changes, one sentence each
    // naming the value and what Apply writes ("" when none).
    virtual QString ApplyNotes() const { return {}; }

protected:
    // Escape is not the page's: it travels on to the host dialog, whose
    // Cancel ends the run.
    void ChildDialogKey(QKeyEvent* event) override;
};

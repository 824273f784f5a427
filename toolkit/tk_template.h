// Dialog templates: a dialog's size, font size and controls. They are written
// as JSON in res/templates/<id>.json and turned into C++ tables at build time
// (res/template_tables.cmake), which checks every id against res/resource.h
// and every kind and style against the enums below: a mistake stops the
// build. Dialog turns a template into widgets. Positions are in dialog units,
// which scale with the dialog font.
#pragma once

#include "tk_dlu.h"

#include <QFont>
#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <span>

namespace tk {

enum class ControlKind { Edit, Combo, Check, Button, DefButton, Label, Group, Tab, Icon, Bar, List };

// Control styles, as bits; each one is honoured by the dialog builder.
enum class ControlStyle : unsigned {
    TabStop = 1u << 0,   // reached with Tab, in template order
    ReadOnly = 1u << 1,  // edit: shows a value the operator cannot type into
    Right = 1u << 2,     // edit: text aligned right
    NoPrefix = 1u << 3,  // label: '&' is shown as it is
};

// A pop-up is run modally (DoModal); a child is a page created inside another
// window (Create).
enum class DialogWindow { Popup, Child };

// The tables the build generates from the templates.
struct ControlData {
    ControlKind kind;
    int id;                     // -1 for controls that are never addressed
    const char* text;
    int rect[4];
    unsigned style;             // ControlStyle bits
    const char* const* items;
    std::size_t itemCount;
    int buddy;
    const char* name;
    const char* tip;
};

struct DialogData {
    int id;
    const char* caption;
    int size[2];
    int pointSize;
    DialogWindow window;
    bool visible;               // a child shows itself when created
    const ControlData* controls;
    std::size_t controlCount;
};

std::span<const DialogData> CompiledTemplates();

struct ControlTemplate {
    int id = -1;            // -1 for controls that are never addressed
    ControlKind kind = ControlKind::Label;
    QString text;           // caption, label text or icon resource
    QRect rect;             // dialog units; a combo's height includes its drop-down
    unsigned style = 0;     // ControlStyle bits
    QStringList items;      // initial entries of a list; a multi-column list's column headers
    int buddy = -1;         // for labels: the id of the control they name
    QString name;           // accessible name when no label names the control
    QString tip;            // tooltip: what the value is and its unit

    bool Has(ControlStyle s) const { return (style & unsigned(s)) != 0; }
};

struct DialogTemplate {
    int id = -1;
    QString caption;
    QSize size;             // dialog units
    int pointSize = 8;
    DialogWindow window = DialogWindow::Popup;
    bool visible = false;
    QList<ControlTemplate> controls;  // template order, which is also tab order
};

// The template with `id`; aborts with a message when there is none, since a
// dialog class naming a template that does not exist is a build fault.
// Each template is filled from its table once (TemplateFromData) and kept.
const DialogTemplate& Template(int id);

// The toolkit's structures filled from a generated table.
DialogTemplate TemplateFromData(const DialogData& data);

// The kind's name as the templates write it ("edit", "combo", ...).
QString KindName(ControlKind kind);

// A string of the application's string table (":/strings.json"); empty when
// there is no such string.
QString LoadString(int id);

// The window icon's pictures as the build decoded them from
// res/icons/orvane-<size>.png: square, `size` pixels a side, 0xAARRGGBB
// (not premultiplied) row by row.
struct IconPixels {
    int size;
    const std::uint32_t* argb;
};
std::span<const IconPixels> CompiledIcons();

// The application icon, at every size a window shows (CompiledIcons).
QIcon AppIcon();

// The font a template asks for, mapped onto what this desktop has: the
// Windows dialog faces become the desktop's general font at the same size.
QFont TemplateFont(const DialogTemplate& tmpl);

}  // namespace tk

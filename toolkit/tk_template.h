// Dialog templates: a dialog's size, font and controls, kept as data in the
// application's resources (":/templates/<id>.json") and turned into widgets by
// Dialog. Positions are in dialog units, which scale with the dialog font.
#pragma once

#include <QFont>
#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace tk {

struct ControlTemplate {
    int id = -1;            // -1 for controls that are never addressed
    QString kind;           // edit, combo, check, button, defbutton, label, group, tab, icon, bar
    QString text;           // caption, label text or icon resource
    QRect rect;             // dialog units; a combo's height includes its drop-down
    QStringList style;      // readonly, right, tabstop, sunken, noprefix, ...
    QStringList items;      // initial entries of a list
    int buddy = -1;         // for labels: the id of the control they name
    QString name;           // accessible name when no label names the control
    QString tip;            // tooltip: what the value is and its unit
};

struct DialogTemplate {
    int id = -1;
    QString caption;
    QSize size;             // dialog units
    QString fontFamily;
    int pointSize = 8;
    QStringList style;      // child, popup, caption, sysmenu, ...
    QList<ControlTemplate> controls;  // template order, which is also tab order
};

// The template with `id`; aborts with a message when the resource is missing
// or malformed, since that is a build fault, not an operator's.
const DialogTemplate& Template(int id);

// A string of the application's string table (":/strings.json"); empty when
// there is no such string.
QString LoadString(int id);

// The application icon from the resources, at every size they hold.
QIcon AppIcon();

// Base units of a font as dialog units are defined: the average width of the
// letters A-Z a-z and the font's height, in pixels.
struct BaseUnits {
    int cx = 0;
    int cy = 0;
};
BaseUnits BaseUnitsOf(const QFont& font);
QRect DluToPixels(const QRect& dlu, BaseUnits units);
QSize DluToPixels(const QSize& dlu, BaseUnits units);

// The font a template asks for, mapped onto what this desktop has: the
// Windows dialog faces become the desktop's general font at the same size.
QFont TemplateFont(const DialogTemplate& tmpl);

}  // namespace tk

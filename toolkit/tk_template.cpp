#include "tk_template.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <memory>
#include <span>

namespace tk {
namespace {

QJsonObject ReadJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing resource %s", qPrintable(path));
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (doc.isNull() || !doc.isObject())
        qFatal("malformed resource %s: %s", qPrintable(path), qPrintable(error.errorString()));
    return doc.object();
}

}  // namespace

DialogTemplate TemplateFromData(const DialogData& d) {
    DialogTemplate t;
    t.id = d.id;
    t.caption = QString::fromUtf8(d.caption);
    t.size = QSize(d.size[0], d.size[1]);
    t.pointSize = d.pointSize;
    t.window = d.window;
    t.visible = d.visible;
    t.controls.reserve(qsizetype(d.controlCount));
    for (const ControlData& c : std::span(d.controls, d.controlCount)) {
        ControlTemplate ct;
        ct.id = c.id;
        ct.kind = c.kind;
        ct.text = QString::fromUtf8(c.text);
        ct.rect = QRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        ct.style = c.style;
        for (const char* item : std::span(c.items, c.itemCount)) ct.items << QString::fromUtf8(item);
        ct.buddy = c.buddy;
        ct.name = QString::fromUtf8(c.name);
        ct.tip = QString::fromUtf8(c.tip);
        t.controls << ct;
    }
    return t;
}

const DialogTemplate& Template(int id) {
    static QHash<int, std::shared_ptr<DialogTemplate>> cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        const DialogData* data = nullptr;
        for (const DialogData& d : CompiledTemplates())
            if (d.id == id) data = &d;
        if (!data) qFatal("no dialog template %d", id);
        it = cache.insert(id, std::make_shared<DialogTemplate>(TemplateFromData(*data)));
    }
    return **it;
}

QString KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::Edit: return QStringLiteral("edit");
    case ControlKind::Combo: return QStringLiteral("combo");
    case ControlKind::Check: return QStringLiteral("check");
    case ControlKind::Button: return QStringLiteral("button");
    case ControlKind::DefButton: return QStringLiteral("defbutton");
    case ControlKind::Label: return QStringLiteral("label");
    case ControlKind::Group: return QStringLiteral("group");
    case ControlKind::Tab: return QStringLiteral("tab");
    case ControlKind::Icon: return QStringLiteral("icon");
    case ControlKind::Bar: return QStringLiteral("bar");
    case ControlKind::List: return QStringLiteral("list");
    }
    return {};
}

QString LoadString(int id) {
    static const QJsonObject table = ReadJson(QStringLiteral(":/strings.json"));
    return table.value(QString::number(id)).toString();
}

QIcon AppIcon() {
    // Built once per application from the pixels the build decoded from the
    // icon's PNG files (only the sizes a window shows; the 128 and 256 px
    // files are for the desktop's icon theme): decoding PNG here, before the
    // window can open, cost more than all the rest of the icon's handling.
    static QIcon* icon = nullptr;
    if (!icon) {
        icon = new QIcon;
        for (const IconPixels& pixels : CompiledIcons()) {
            const QImage image(reinterpret_cast<const uchar*>(pixels.argb), pixels.size, pixels.size,
                               qsizetype(pixels.size) * 4, QImage::Format_ARGB32);
            icon->addPixmap(QPixmap::fromImage(image));
        }
        qAddPostRoutine([] {
            delete icon;
            icon = nullptr;
        });
    }
    return *icon;
}

QFont TemplateFont(const DialogTemplate& tmpl) { return TemplateFontOfSize(tmpl.pointSize); }

}  // namespace tk

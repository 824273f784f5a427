#include "tk_template.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <memory>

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

QRect RectFrom(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    if (a.size() != 4) return {};
    return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

QStringList StringsFrom(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& v : value.toArray()) out << v.toString();
    return out;
}

DialogTemplate Parse(int id, const QJsonObject& o) {
    DialogTemplate t;
    t.id = id;
    t.caption = o.value("caption").toString();
    const QJsonArray size = o.value("size").toArray();
    t.size = QSize(size.at(0).toInt(), size.at(1).toInt());
    t.fontFamily = o.value("font").toString();
    t.pointSize = o.value("pointSize").toInt(8);
    t.style = StringsFrom(o.value("style"));
    for (const QJsonValue& v : o.value("controls").toArray()) {
        const QJsonObject c = v.toObject();
        ControlTemplate ct;
        ct.id = c.value("id").toInt(-1);
        ct.kind = c.value("kind").toString();
        ct.text = c.value("text").toString();
        ct.rect = RectFrom(c.value("rect"));
        ct.style = StringsFrom(c.value("style"));
        ct.items = StringsFrom(c.value("items"));
        ct.buddy = c.value("buddy").toInt(-1);
        ct.name = c.value("name").toString();
        ct.tip = c.value("tip").toString();
        t.controls << ct;
    }
    return t;
}

}  // namespace

const DialogTemplate& Template(int id) {
    static QHash<int, std::shared_ptr<DialogTemplate>> cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        const QString path = QStringLiteral(":/templates/%1.json").arg(id);
        it = cache.insert(id, std::make_shared<DialogTemplate>(Parse(id, ReadJson(path))));
    }
    return **it;
}

QString LoadString(int id) {
    static const QJsonObject table = ReadJson(QStringLiteral(":/strings.json"));
    return table.value(QString::number(id)).toString();
}

QIcon AppIcon() {
    // Decoded once per application, and only the sizes a window shows; the
    // 128 and 256 px files are for the desktop's icon theme.
    static QIcon* icon = nullptr;
    if (!icon) {
        icon = new QIcon;
        for (int size : {16, 24, 32, 48, 64}) {
            QPixmap pixmap;
            if (pixmap.load(QStringLiteral(":/icons/orvane-%1.png").arg(size), "PNG")) icon->addPixmap(pixmap);
        }
        qAddPostRoutine([] {
            delete icon;
            icon = nullptr;
        });
    }
    return *icon;
}

BaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnits{(width / 26 + 1) / 2, fm.height()};
}

QRect DluToPixels(const QRect& dlu, BaseUnits u) {
    const int x = dlu.x() * u.cx / 4;
    const int y = dlu.y() * u.cy / 8;
    const int right = (dlu.x() + dlu.width()) * u.cx / 4;
    const int bottom = (dlu.y() + dlu.height()) * u.cy / 8;
    return QRect(x, y, right - x, bottom - y);
}

QSize DluToPixels(const QSize& dlu, BaseUnits u) {
    return QSize(dlu.width() * u.cx / 4, dlu.height() * u.cy / 8);
}

QFont TemplateFont(const DialogTemplate& tmpl) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The general font's size follows the desktop (a large-font setting makes
    // the whole dialog larger); the template's size is the base at 96 dpi.
    const qreal desktop = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    font.setPointSizeF(tmpl.pointSize * desktop / 9.0);
    return font;
}

}  // namespace tk

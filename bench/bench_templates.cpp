// What the build-time template tables save at start-up: filling the toolkit's
// template structures from the generated tables, against parsing the same
// templates' JSON with QJsonDocument and filling the same structures from it
// (what start-up did before the tables existed, with kinds and styles looked
// up by name). Both run over the templates the main dialog opens with: its
// own, the settings page's and the Timing page's. Before timing, both ways
// must give the same templates.
#include "resource.h"
#include "tk_template.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cstdlib>
#include <iostream>
#include <span>
#include <utility>

namespace {

constexpr std::array kStartupTemplates = {IDD_ORVANE_DIALOG, IDD_SETTING_MIPI_ADV, IDD_TIMING_VIEW};

const tk::DialogData& Data(int id) {
    for (const tk::DialogData& d : tk::CompiledTemplates())
        if (d.id == id) return d;
    std::cerr << "bench_templates: no template " << id << "\n";
    std::abort();
}

// The JSON texts, read once: at start-up they came from the program's
// resources, already in memory.
const std::array<QByteArray, kStartupTemplates.size()>& JsonTexts() {
    static const auto texts = [] {
        std::array<QByteArray, kStartupTemplates.size()> out;
        for (std::size_t i = 0; i < kStartupTemplates.size(); ++i) {
            QFile file(QStringLiteral(ORVANE_TEMPLATE_DIR "/%1.json").arg(kStartupTemplates[i]));
            if (!file.open(QIODevice::ReadOnly)) {
                std::cerr << "bench_templates: cannot read " << qPrintable(file.fileName()) << "\n";
                std::abort();
            }
            out[i] = file.readAll();
        }
        return out;
    }();
    return texts;
}

template <typename Enum, std::size_t N>
Enum Lookup(const std::array<std::pair<const char*, Enum>, N>& names, const QString& name, Enum fallback) {
    for (const auto& [text, value] : names)
        if (name == QLatin1String(text)) return value;
    return fallback;
}

constexpr std::array<std::pair<const char*, tk::ControlKind>, 11> kKinds = {{
    {"edit", tk::ControlKind::Edit}, {"combo", tk::ControlKind::Combo}, {"check", tk::ControlKind::Check},
    {"button", tk::ControlKind::Button}, {"defbutton", tk::ControlKind::DefButton},
    {"label", tk::ControlKind::Label}, {"group", tk::ControlKind::Group}, {"tab", tk::ControlKind::Tab},
    {"icon", tk::ControlKind::Icon}, {"bar", tk::ControlKind::Bar}, {"list", tk::ControlKind::List},
}};
constexpr std::array<std::pair<const char*, unsigned>, 4> kStyles = {{
    {"tabstop", unsigned(tk::ControlStyle::TabStop)}, {"readonly", unsigned(tk::ControlStyle::ReadOnly)},
    {"right", unsigned(tk::ControlStyle::Right)}, {"noprefix", unsigned(tk::ControlStyle::NoPrefix)},
}};

tk::DialogTemplate FromJson(int id, const QByteArray& text) {
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    tk::DialogTemplate t;
    t.id = id;
    t.caption = o.value(QLatin1String("caption")).toString();
    const QJsonArray size = o.value(QLatin1String("size")).toArray();
    t.size = QSize(size.at(0).toInt(), size.at(1).toInt());
    t.pointSize = o.value(QLatin1String("pointSize")).toInt(8);
    for (const QJsonValue& style : o.value(QLatin1String("style")).toArray()) {
        if (style.toString() == QLatin1String("child")) t.window = tk::DialogWindow::Child;
        if (style.toString() == QLatin1String("visible")) t.visible = true;
    }
    const QJsonArray controls = o.value(QLatin1String("controls")).toArray();
    t.controls.reserve(controls.size());
    for (const QJsonValue& v : controls) {
        const QJsonObject c = v.toObject();
        tk::ControlTemplate ct;
        ct.id = c.value(QLatin1String("id")).toInt(-1);
        ct.kind = Lookup(kKinds, c.value(QLatin1String("kind")).toString(), tk::ControlKind::Label);
        ct.text = c.value(QLatin1String("text")).toString();
        const QJsonArray r = c.value(QLatin1String("rect")).toArray();
        ct.rect = QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
        for (const QJsonValue& style : c.value(QLatin1String("style")).toArray())
            ct.style |= Lookup(kStyles, style.toString(), 0u);
        for (const QJsonValue& item : c.value(QLatin1String("items")).toArray()) ct.items << item.toString();
        ct.buddy = c.value(QLatin1String("buddy")).toInt(-1);
        ct.name = c.value(QLatin1String("name")).toString();
        ct.tip = c.value(QLatin1String("tip")).toString();
        t.controls << ct;
    }
    return t;
}

bool Same(const tk::DialogTemplate& a, const tk::DialogTemplate& b) {
    if (a.id != b.id || a.caption != b.caption || a.size != b.size || a.pointSize != b.pointSize ||
        a.window != b.window || a.visible != b.visible || a.controls.size() != b.controls.size())
        return false;
    for (qsizetype i = 0; i < a.controls.size(); ++i) {
        const tk::ControlTemplate& x = a.controls[i];
        const tk::ControlTemplate& y = b.controls[i];
        if (x.id != y.id || x.kind != y.kind || x.text != y.text || x.rect != y.rect || x.style != y.style ||
            x.items != y.items || x.buddy != y.buddy || x.name != y.name || x.tip != y.tip)
            return false;
    }
    return true;
}

bool BothWaysAgree(benchmark::State& state) {
    for (std::size_t i = 0; i < kStartupTemplates.size(); ++i) {
        const int id = kStartupTemplates[i];
        if (!Same(tk::TemplateFromData(Data(id)), FromJson(id, JsonTexts()[i]))) {
            state.SkipWithError("the JSON and the generated table of a template differ");
            return false;
        }
    }
    return true;
}

void BM_Templates_FromTables(benchmark::State& state) {
    if (!BothWaysAgree(state)) return;
    for (auto _ : state) {
        for (const int id : kStartupTemplates) {
            tk::DialogTemplate t = tk::TemplateFromData(Data(id));
            benchmark::DoNotOptimize(t);
        }
    }
}
BENCHMARK(BM_Templates_FromTables)->Unit(benchmark::kMicrosecond);

void BM_Templates_FromJson(benchmark::State& state) {
    if (!BothWaysAgree(state)) return;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kStartupTemplates.size(); ++i) {
            tk::DialogTemplate t = FromJson(kStartupTemplates[i], JsonTexts()[i]);
            benchmark::DoNotOptimize(t);
        }
    }
}
BENCHMARK(BM_Templates_FromJson)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

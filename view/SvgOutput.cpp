#include "SvgOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace timingview {

QStringList SvgModuleCandidates() {
    QStringList candidates;
    const bool app = QCoreApplication::instance() != nullptr;
    const QString folder = app ? QCoreApplication::applicationDirPath() : QString();
    if (app) {
        // Installed: beside the dialog program, and from orvane-cli's folder.
        candidates << QDir(folder).filePath(QStringLiteral(ORVANE_SVG_MODULE_NAME));
        candidates << QDir::cleanPath(QDir(folder).filePath(QStringLiteral(ORVANE_SVG_MODULE_FROM_BINDIR "/" ORVANE_SVG_MODULE_NAME)));
    }
    // Built: only for programs run from the build tree, so that an installed
    // program never picks up a module it was not installed with.
    const QString buildTree = QDir::cleanPath(QStringLiteral(ORVANE_BUILD_DIR)) + QLatin1Char('/');
    if (!app || (folder + QLatin1Char('/')).startsWith(buildTree))
        candidates << QStringLiteral(ORVANE_SVG_MODULE_BUILT);
    candidates.removeDuplicates();
    return candidates;
}

SvgWrite LoadSvgWriter(const QStringList& candidates, QString& error) {
    QStringList reasons;
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path)) {
            reasons << QStringLiteral("no %1").arg(path);
            continue;
        }
        QLibrary module(path);
        if (!module.load()) {
            reasons << module.errorString();
            continue;
        }
        // The module stays loaded for the rest of the run (QLibrary does not
        // unload it when `module` goes); loading it again only finds it.
        if (const auto write = reinterpret_cast<SvgWrite>(module.resolve(kSvgWriteSymbol))) return write;
        reasons << QStringLiteral("%1 has no %2").arg(path, QLatin1String(kSvgWriteSymbol));
    }
    error = QStringLiteral("the SVG writer could not be loaded: %1")
                .arg(reasons.isEmpty() ? QStringLiteral("nowhere to look for it") : reasons.join(QStringLiteral("; ")));
    return nullptr;
}

bool WriteSvg(QIODevice* out, QSize size, const QString& title, const QString& description, SvgPaint paint,
              void* context, QString& error) {
    const SvgWrite write = LoadSvgWriter(SvgModuleCandidates(), error);
    if (!write) return false;
    if (!write(out, &size, &title, &description, paint, context)) {
        error = QStringLiteral("the SVG writer could not draw the picture");
        return false;
    }
    return true;
}

}  // namespace timingview

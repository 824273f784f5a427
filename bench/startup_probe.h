// What the two start-up programs share: show the main window, wait until it
// has been painted once, and print the moment for bench_startup, which runs
// each program as a whole process.
//
// The line printed is "shown <CLOCK_MONOTONIC ns> <width> <height>". The
// runner took the same clock right before exec, so the difference is the time
// from exec to the first painted frame. The process then ends at once
// (ShowReportAndExit), so that its peak memory is that of the start-up alone:
// tearing Qt down initialises the font configuration even in a program that
// never drew text. Qt only: the bare Qt program uses it too.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace startup_probe {

inline long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Notices the window's first paint.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// For finding where the memory goes: with ORVANE_BENCH_SMAPS set to a file
// name, the process's memory map (with resident sizes) is copied there at the
// moment the dialog is shown.
inline void SaveMemoryMap() {
    const QByteArray target = qgetenv("ORVANE_BENCH_SMAPS");
    if (target.isEmpty()) return;
    QFile maps(QStringLiteral("/proc/self/smaps"));
    QFile out(QFile::decodeName(target));
    if (maps.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) out.write(maps.readAll());
}

// For comparing what the programs show: with ORVANE_BENCH_GRAB set to a file
// name, the window is saved there as a PNG picture once it has been shown.
inline void SaveGrab(QWidget& window) {
    const QByteArray target = qgetenv("ORVANE_BENCH_GRAB");
    if (!target.isEmpty() && !window.grab().save(QFile::decodeName(target), "PNG"))
        std::fprintf(stderr, "could not save %s\n", target.constData());
}

// Shows `window`, runs the event loop until it has painted once (all of its
// children are painted in the same pass), prints the "shown" line and ends the
// process with `status`; status 1 when no paint came within ten seconds.
[[noreturn]] inline void ShowReportAndExit(QWidget& window, int status) {
    PaintWatch watch;
    window.installEventFilter(&watch);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!watch.painted && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const long long shown = MonotonicNs();
    window.removeEventFilter(&watch);
    if (!watch.painted) {
        std::fprintf(stderr, "the window was not painted within 10 s\n");
        status = 1;
    } else {
        std::printf("shown %lld %d %d\n", shown, window.width(), window.height());
        SaveMemoryMap();
        SaveGrab(window);
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace startup_probe

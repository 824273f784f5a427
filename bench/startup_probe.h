// What the start-up programs share: mark the moments of the start-up, show the
// main window, wait until it has been painted once, and print the moments for
// bench_startup, which runs each program as a whole process.
//
// Four lines are printed, each "<moment> <wall ns> <processor ns>": the wall
// clock is CLOCK_MONOTONIC, the processor time the process's own
// (CLOCK_PROCESS_CPUTIME_ID, all threads, from exec on):
//  - "main": main() begins (MarkMain), after the dynamic loader and the
//    static initialisers;
//  - "show": the window is about to be shown, everything built;
//  - "mapped": the window's first expose event: the display server has mapped
//    it and the program knows it is on screen (on a real X server the
//    server's answer to the map request; on the offscreen platform it comes
//    at once);
//  - "shown": the first paint of the window, all of its children included, is
//    done; this line also carries the window's width and height.
// The runner took the same wall clock right before exec, so the differences
// are the times from exec to each moment. The process then ends at once
// (ShowReportAndExit), so that its peak memory is that of the start-up alone:
// tearing Qt down initialises the font configuration even in a program that
// never drew text. Qt only: the bare Qt programs use it too.
//
// Run under valgrind's callgrind, the first three moments also dump its
// counts, so that the instructions of each phase are counted apart (where
// valgrind's header is installed; elsewhere, and when not under valgrind, the
// dumps do nothing).
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define STARTUP_PROBE_DUMP(moment) CALLGRIND_DUMP_STATS_AT(moment)
#else
#define STARTUP_PROBE_DUMP(moment) ((void)0)
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace startup_probe {

struct Moment {
    long long wallNs = -1;
    long long processorNs = -1;
};

inline long long ClockNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline Moment Now() { return {ClockNs(CLOCK_MONOTONIC), ClockNs(CLOCK_PROCESS_CPUTIME_ID)}; }

// The moment main() began; MarkMain sets it.
inline Moment g_main;

// Call first thing in main().
inline void MarkMain() {
    g_main = Now();
    STARTUP_PROBE_DUMP("main");
}

// Notices the window's first expose event and its first paint. It watches the
// whole application, since the expose event goes to the window's platform
// window, which only exists once the window is shown.
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(const QWidget& window) : m_window(window) {}

    Moment mapped;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && mapped.wallNs < 0 && watched == m_window.windowHandle() &&
            m_window.windowHandle()->isExposed()) {
            mapped = Now();
            STARTUP_PROBE_DUMP("mapped");
        }
        if (event->type() == QEvent::Paint && watched == &m_window) painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    const QWidget& m_window;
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
// children are painted in the same pass), prints the moments and ends the
// process with `status`; status 1 when main() was not marked or no paint came
// within ten seconds.
[[noreturn]] inline void ShowReportAndExit(QWidget& window, int status) {
    const Moment show = Now();
    STARTUP_PROBE_DUMP("show");
    FirstFrameWatch watch(window);
    QCoreApplication::instance()->installEventFilter(&watch);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!watch.painted && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const Moment shown = Now();
    QCoreApplication::instance()->removeEventFilter(&watch);
    if (g_main.wallNs < 0) {
        std::fprintf(stderr, "main() did not call startup_probe::MarkMain\n");
        status = 1;
    } else if (!watch.painted || watch.mapped.wallNs < 0) {
        std::fprintf(stderr, "the window was not %s within 10 s\n", watch.mapped.wallNs < 0 ? "exposed" : "painted");
        status = 1;
    } else {
        std::printf("main %lld %lld\nshow %lld %lld\nmapped %lld %lld\nshown %lld %lld %d %d\n", g_main.wallNs,
                    g_main.processorNs, show.wallNs, show.processorNs, watch.mapped.wallNs, watch.mapped.processorNs,
                    shown.wallNs, shown.processorNs, window.width(), window.height());
        SaveMemoryMap();
        SaveGrab(window);
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace startup_probe

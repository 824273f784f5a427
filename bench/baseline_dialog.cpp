// The start-up baseline: a bare Qt Widgets program that shows an empty dialog
// of the main dialog's size and ends once it has been painted.
//
//   bench_baseline_dialog [--size=WIDTHxHEIGHT] [--label]
//
// bench_startup passes the size that bench_startup_orvane reported, so both
// programs paint the same number of pixels. --label puts one line of text in
// the dialog: the first text a program draws loads the font configuration
// and a font, which the empty dialog never does, so this variant shows how
// much of any dialog's start-up that alone costs.
#include "startup_probe.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    startup_probe::MarkMain();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int width = 640;
    int height = 480;
    bool label = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--label") == 0) label = true;
        if (std::strncmp(argv[i], "--size=", 7) == 0 && std::sscanf(argv[i] + 7, "%dx%d", &width, &height) != 2) {
            std::fprintf(stderr, "bench_baseline_dialog: bad %s\n", argv[i]);
            return 2;
        }
    }
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setFixedSize(width, height);
    if (label) (new QLabel(QStringLiteral("Settings"), &dialog))->move(10, 10);
    startup_probe::ShowReportAndExit(dialog, 0);
}

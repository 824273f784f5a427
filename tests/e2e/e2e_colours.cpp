// e2e_colours WINDOW RRGGBB...: how many pixels of each colour an X window
// shows on the screen, one "RRGGBB count" line per colour. The end-to-end rows
// use it to see what a person sees, such as the colour of a level bar.
// Exit status 0, or 2 when the window cannot be read.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: e2e_colours WINDOW RRGGBB...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const WId window = std::strtoull(argv[1], nullptr, 0);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage image = screen ? screen->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    if (image.isNull()) {
        std::fprintf(stderr, "e2e_colours: cannot read window %s\n", argv[1]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const QRgb wanted = 0xff000000u | QRgb(std::strtoul(argv[i], nullptr, 16));
        long count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) count += line[x] == wanted;
        }
        std::printf("%s %ld\n", argv[i], count);
    }
    return 0;
}

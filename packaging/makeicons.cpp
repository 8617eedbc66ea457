// Writes a tool's hicolor theme icons from the artwork code, so the icons the
// desktop shows for an installed tool are the very pixels the running program
// sets as its own icon.
//
//   makeicons <guideline|rangeruler|slopeline> <desktop-id> <output-dir> <size>...
//
// makes <output-dir>/<N>x<N>/apps/<desktop-id>.png for each size N, a whole
// multiple of the artwork's 32: the artwork as drawn, or enlarged so that
// every pixel becomes an f x f block (nearest neighbour), keeping the
// one-pixel lines crisp where smooth scaling would blur them.

#include "artwork.h"
#include "guidelineart.h"
#include "rangerulerart.h"
#include "slopelineart.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <cstdio>
#include <optional>

namespace {

QImage enlarged(const QImage &icon, int factor)
{
    QImage out(icon.width() * factor, icon.height() * factor, icon.format());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, icon.pixel(x / factor, y / factor));
    return out;
}

std::optional<overlay::art::IconFacts> programIconNamed(const QString &tool)
{
    if (tool == QLatin1String("guideline"))
        return guideline::kProgramIcon;
    if (tool == QLatin1String("rangeruler"))
        return rangeruler::kProgramIcon;
    if (tool == QLatin1String("slopeline"))
        return slopeline::kProgramIcon;
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const std::optional<overlay::art::IconFacts> programIcon
        = args.size() >= 5 ? programIconNamed(args.at(1)) : std::nullopt;
    if (!programIcon) {
        std::fprintf(stderr, "usage: makeicons <guideline|rangeruler|slopeline> <desktop-id> <output-dir> <size>...\n");
        return 2;
    }
    const QString &id = args.at(2);
    const QDir out(args.at(3));

    const QImage icon = overlay::art::iconImage(*programIcon);
    for (const QString &arg : args.mid(4)) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        if (!ok || size < icon.width() || size % icon.width() != 0) {
            std::fprintf(stderr, "makeicons: %s is not a whole multiple of %d\n", qPrintable(arg), icon.width());
            return 2;
        }
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(QStringLiteral("%1/%2.png").arg(dir, id));
        if (!out.mkpath(dir) || !enlarged(icon, size / icon.width()).save(file, "PNG")) {
            std::fprintf(stderr, "makeicons: cannot write %s\n", qPrintable(QDir::toNativeSeparators(file)));
            return 1;
        }
    }
    return 0;
}

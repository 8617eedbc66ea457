// What the installed desktop files promise about the programs: the theme
// icons are the program icon's own pixels, and the launcher and the metainfo
// name the program, its icon and each other the way the running program
// announces itself.

#include "artwork.h"
#include "guidelineart.h"
#include "rangerulerart.h"
#include "slopelineart.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QTest>
#include <QXmlStreamReader>

using overlay::art::IconFacts;

namespace {

QString desktopIdOf(const QString &tool)
{
    return QStringLiteral("org.overlaytools.") + tool;
}

QString sourcePath(const QString &tool, const QString &file)
{
    return QStringLiteral(OVERLAY_SOURCE_DIR "/") + tool + QLatin1Char('/') + file;
}

// Keys of the [Desktop Entry] group; the files have no other group.
QMap<QString, QString> desktopEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QMap<QString, QString> keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

struct Metainfo {
    QString id;
    QString type;
    QString launchable;
    QString binary;
};

Metainfo readMetainfo(const QString &path)
{
    QFile file(path);
    Metainfo m;
    if (!file.open(QIODevice::ReadOnly))
        return m;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("component"))
            m.type = xml.attributes().value(QLatin1String("type")).toString();
        else if (xml.name() == QLatin1String("id"))
            m.id = xml.readElementText();
        else if (xml.name() == QLatin1String("launchable")
                 && xml.attributes().value(QLatin1String("type")) == QLatin1String("desktop-id"))
            m.launchable = xml.readElementText();
        else if (xml.name() == QLatin1String("binary"))
            m.binary = xml.readElementText();
    }
    return m;
}

} // namespace

class TestPackaging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void themeIconIsTheProgramIcon_data();
    void themeIconIsTheProgramIcon();
    void launcherAndMetainfoNameTheProgram_data();
    void launcherAndMetainfoNameTheProgram();
};

void TestPackaging::themeIconIsTheProgramIcon_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<IconFacts>("programIcon");
    QTest::addColumn<int>("size");
    const QList<QPair<QString, IconFacts>> tools{{QStringLiteral("guideline"), guideline::kProgramIcon},
                                                 {QStringLiteral("rangeruler"), rangeruler::kProgramIcon},
                                                 {QStringLiteral("slopeline"), slopeline::kProgramIcon}};
    for (const auto &[name, icon] : tools)
        for (const int size : {32, 64, 128, 256})
            QTest::addRow("%s %d", qPrintable(name), size) << name << icon << size;
}

// 32 x 32 exactly as drawn; each larger size an enlargement by a whole factor
// in which every icon pixel is a solid square, with no blending at the edges.
void TestPackaging::themeIconIsTheProgramIcon()
{
    QFETCH(QString, tool);
    QFETCH(IconFacts, programIcon);
    QFETCH(int, size);

    const QString path
        = QStringLiteral(OVERLAY_BINARY_DIR "/%1/icons/%2x%2/apps/%3.png").arg(tool).arg(size).arg(desktopIdOf(tool));
    const QImage theme(path);
    QVERIFY2(!theme.isNull(), qPrintable(path));
    QCOMPARE(theme.size(), QSize(size, size));
    QVERIFY(!theme.hasAlphaChannel());

    const QImage icon = overlay::art::iconImage(programIcon);
    QCOMPARE(icon.size(), QSize(32, 32));
    const int factor = size / 32;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (theme.pixel(x, y) != icon.pixel(x / factor, y / factor))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, icon pixel (%4, %5) is %6")
                                     .arg(x)
                                     .arg(y)
                                     .arg(theme.pixel(x, y), 8, 16)
                                     .arg(x / factor)
                                     .arg(y / factor)
                                     .arg(icon.pixel(x / factor, y / factor), 8, 16)));
}

void TestPackaging::launcherAndMetainfoNameTheProgram_data()
{
    QTest::addColumn<QString>("tool");
    for (const char *tool : {"guideline", "rangeruler", "slopeline"})
        QTest::newRow(tool) << QString::fromLatin1(tool);
}

// The desktop finds the launcher, the icon and the metainfo of a running
// program through the desktop id the program announces. (StartupWMClass is
// checked against the running program's WM_CLASS by scripts/checkpackage.sh.)
void TestPackaging::launcherAndMetainfoNameTheProgram()
{
    QFETCH(QString, tool);
    const QString id = desktopIdOf(tool);

    const QMap<QString, QString> entry = desktopEntry(sourcePath(tool, id + QStringLiteral(".desktop")));
    QVERIFY(!entry.isEmpty());
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Exec")), tool); // the programs take no arguments
    QCOMPARE(entry.value(QStringLiteral("Icon")), id);
    QCOMPARE(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));

    const Metainfo meta = readMetainfo(sourcePath(tool, id + QStringLiteral(".metainfo.xml")));
    QCOMPARE(meta.type, QStringLiteral("desktop-application"));
    QCOMPARE(meta.id, id);
    QCOMPARE(meta.launchable, id + QStringLiteral(".desktop"));
    QCOMPARE(meta.binary, tool);
}

QTEST_GUILESS_MAIN(TestPackaging)
#include "tst_packaging.moc"

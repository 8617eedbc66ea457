// Where the KWin backend may leave a script for KWin to read, and how it
// writes one: only into a directory no one else can reach, only as a new
// file no one else could have put in place first.

#include "runtimefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestRuntimeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void directoryMustBeOursAlone_data();
    void directoryMustBeOursAlone();
    void newFileOnlyWhereNothingIs_data();
    void newFileOnlyWhereNothingIs();
    void freshFilesAreDistinctAndPrivate();
    void noFreshFileWhereNoneCanBeMade();
};

namespace {

// What stands at the path under test, made inside a private base directory.
enum class Place { PrivateDir, GroupReadable, OthersWritable, LinkToPrivateDir, PlainFile, Missing, OtherOwner };

} // namespace

Q_DECLARE_METATYPE(Place)

namespace {

// Makes `place` at `base`/x; its path, or empty when this user cannot make it.
QString makePlace(const QString &base, Place place)
{
    QString path = base + QStringLiteral("/x");
    const QByteArray p = QFile::encodeName(path);
    switch (place) {
    case Place::PrivateDir:
        return ::mkdir(p.constData(), 0700) == 0 ? path : QString();
    case Place::GroupReadable:
        return ::mkdir(p.constData(), 0700) == 0 && ::chmod(p.constData(), 0750) == 0 ? path : QString();
    case Place::OthersWritable:
        return ::mkdir(p.constData(), 0700) == 0 && ::chmod(p.constData(), 0777) == 0 ? path : QString();
    case Place::LinkToPrivateDir: {
        const QByteArray target = QFile::encodeName(base + QStringLiteral("/target"));
        return ::mkdir(target.constData(), 0700) == 0 && ::symlink(target.constData(), p.constData()) == 0 ? path
                                                                                                           : QString();
    }
    case Place::PlainFile: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            ? path
            : QString();
    }
    case Place::Missing:
        return path;
    case Place::OtherOwner:
        // Only root can give a directory away: "nobody" (65534) owns it then.
        return ::getuid() == 0 && ::mkdir(p.constData(), 0700) == 0 && ::chown(p.constData(), 65534, 65534) == 0
            ? path
            : QString();
    }
    return {};
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

} // namespace

void TestRuntimeFile::directoryMustBeOursAlone_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("why"); // a word of the reason, empty when fit
    QTest::newRow("private directory") << Place::PrivateDir << QString();
    QTest::newRow("group may read") << Place::GroupReadable << QStringLiteral("mode 750");
    QTest::newRow("anyone may write") << Place::OthersWritable << QStringLiteral("mode 777");
    QTest::newRow("link to a private directory") << Place::LinkToPrivateDir << QStringLiteral("not a directory");
    QTest::newRow("a file") << Place::PlainFile << QStringLiteral("not a directory");
    QTest::newRow("missing") << Place::Missing << QStringLiteral("cannot be read");
    QTest::newRow("another user's") << Place::OtherOwner << QStringLiteral("belongs to user 65534");
}

void TestRuntimeFile::directoryMustBeOursAlone()
{
    QFETCH(Place, place);
    QFETCH(QString, why);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString path = makePlace(base.path(), place);
    if (path.isEmpty())
        QSKIP("cannot make this case as this user (another owner needs root)");
    const QString found = overlay::ws::whyNotPrivateDirectory(path);
    if (why.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QVERIFY2(found.contains(why), qPrintable(found));
}

// Nothing already at the path is written through or over: not a file, not
// a link to a file elsewhere, not a link to where a file could be made.
void TestRuntimeFile::newFileOnlyWhereNothingIs_data()
{
    QTest::addColumn<QString>("standing"); // "", "file", "link", "dangling link"
    QTest::newRow("nothing there") << QString();
    QTest::newRow("a file") << QStringLiteral("file");
    QTest::newRow("a link to a file") << QStringLiteral("link");
    QTest::newRow("a dangling link") << QStringLiteral("dangling link");
}

void TestRuntimeFile::newFileOnlyWhereNothingIs()
{
    QFETCH(QString, standing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("script.js"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.js"));
    if (standing == QLatin1String("file") || standing == QLatin1String("link")) {
        QFile f(standing == QLatin1String("file") ? path : elsewhere);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("theirs") == 6);
    }
    if (standing.contains(QLatin1String("link")))
        QVERIFY(QFile::link(elsewhere, path));

    const bool written = overlay::ws::writeNewFile(path, QByteArrayLiteral("ours"));
    QCOMPARE(written, standing.isEmpty());
    if (written) {
        QCOMPARE(contents(path), QByteArrayLiteral("ours"));
        QCOMPARE(QFile::permissions(path),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    } else if (standing == QLatin1String("file")) {
        QCOMPARE(contents(path), QByteArrayLiteral("theirs"));
    } else if (standing == QLatin1String("link")) {
        QCOMPARE(contents(elsewhere), QByteArrayLiteral("theirs"));
    } else {
        QVERIFY(!QFile::exists(elsewhere));
    }
}

void TestRuntimeFile::freshFilesAreDistinctAndPrivate()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = overlay::ws::writeFreshFile(dir.path(), QStringLiteral("pre-"), QStringLiteral(".js"), "a");
    const QString b = overlay::ws::writeFreshFile(dir.path(), QStringLiteral("pre-"), QStringLiteral(".js"), "b");
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    QVERIFY(a != b);
    for (const QString &path : {a, b}) {
        QVERIFY2(QFileInfo(path).fileName().startsWith(QLatin1String("pre-")) && path.endsWith(QLatin1String(".js")),
                 qPrintable(path));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
    }
    QCOMPARE(contents(a), QByteArrayLiteral("a"));
    QCOMPARE(contents(b), QByteArrayLiteral("b"));
}

void TestRuntimeFile::noFreshFileWhereNoneCanBeMade()
{
    // A directory this user cannot write (root can write anywhere: then a
    // missing directory stands in).
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString closed = base.filePath(::getuid() == 0 ? QStringLiteral("missing") : QStringLiteral("closed"));
    if (::getuid() != 0)
        QVERIFY(::mkdir(QFile::encodeName(closed).constData(), 0500) == 0);
    QVERIFY(overlay::ws::writeFreshFile(closed, QStringLiteral("pre-"), QStringLiteral(".js"), "a").isEmpty());
}

QTEST_APPLESS_MAIN(TestRuntimeFile)
#include "tst_runtimefile.moc"

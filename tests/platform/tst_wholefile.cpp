// SPDX-License-Identifier: GPL-3.0-or-later
// A file written whole, by another user than the one the test runs as
// (setpriv): who may read a file it replaces, which group it keeps, where a
// link leads it. Files of other users and groups are made by root, so the
// test needs root.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WholeFile.h"

namespace {

// The writer, its own group, a group it is in, and another user with a
// group of its own and one the writer is not in. Numbers only: the system
// needs no names for them.
constexpr uid_t Writer = 64101, Other = 64102;
constexpr gid_t WriterGroup = 64101, OtherGroup = 64102, Shared = 64110, Foreign = 64120;
// The writer's usual permissions for a new file.
constexpr mode_t WriterUmask = 027;

const QByteArray NewBytes = "%PDF-1.4 the new sheet\n";

// Run as the writer: writes the new bytes at the path and prints what
// became of it, "<error> <written> <replaced> <group kept> <old> <new>".
int writeAs(const char *path)
{
    ::umask(WriterUmask);
    TWholeFile result;
    const int error = WriteWholeFile(QFile::decodeName(path), NewBytes, result);
    std::printf("%d\n%s\n%d %d %u %u\n", error, QFile::encodeName(result.Written).constData(), result.Replaced,
                result.GroupKept, unsigned(result.OldGroup), unsigned(result.NewGroup));
    return 0;
}

struct Outcome {
    int Error = -1;
    QString Written;
    bool Replaced = false, GroupKept = false;
    gid_t OldGroup = 0, NewGroup = 0;
};

} // namespace

class TestWholeFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void access_data();
    void access();
    void links_data();
    void links();

private:
    // Writes at the path as the writer, in the groups given besides its own.
    Outcome writeAsWriter(const QString &path, const QList<gid_t> &groups);
    QString folderFor(const QString &name, uid_t owner, gid_t group, mode_t mode);

    QTemporaryDir root_;
};

void TestWholeFile::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to make the files of other users and to write as another user");
    QVERIFY(root_.isValid());
    // The writer walks through the test's folder to its own.
    QCOMPARE(::chmod(QFile::encodeName(root_.path()).constData(), 0755), 0);
}

QString TestWholeFile::folderFor(const QString &name, uid_t owner, gid_t group, mode_t mode)
{
    const QString path = root_.filePath(name);
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 || ::chown(native.constData(), owner, group) != 0
        || ::chmod(native.constData(), mode) != 0)
        return QString();
    return path;
}

Outcome TestWholeFile::writeAsWriter(const QString &path, const QList<gid_t> &groups)
{
    QStringList arguments{QStringLiteral("--reuid=%1").arg(Writer), QStringLiteral("--regid=%1").arg(WriterGroup)};
    if (groups.isEmpty()) {
        arguments << QStringLiteral("--clear-groups");
    } else {
        QStringList numbers;
        for (const gid_t group : groups)
            numbers << QString::number(group);
        arguments << QStringLiteral("--groups=%1").arg(numbers.join(QLatin1Char(',')));
    }
    arguments << QStringLiteral("--") << QCoreApplication::applicationFilePath() << QStringLiteral("--write")
              << path;
    QProcess writer;
    // A sanitizer's report goes to the writer's standard error, and fails
    // the row: the writer may not write where the test's reports go.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS")}) {
        QStringList options = environment.value(name).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        options.removeIf([](const QString &option) { return option.startsWith(QLatin1String("log_path=")); });
        if (environment.contains(name))
            environment.insert(name, options.join(QLatin1Char(':')));
    }
    writer.setProcessEnvironment(environment);
    writer.start(QStringLiteral("setpriv"), arguments);
    Outcome outcome;
    if (!writer.waitForFinished(20000) || writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0) {
        qWarning() << "setpriv:" << writer.readAllStandardError();
        return outcome;
    }
    const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
    if (lines.size() < 3)
        return outcome;
    outcome.Error = lines[0].toInt();
    outcome.Written = QFile::decodeName(lines[1]);
    const QList<QByteArray> facts = lines[2].split(' ');
    if (facts.size() == 4) {
        outcome.Replaced = facts[0] == "1";
        outcome.GroupKept = facts[1] == "1";
        outcome.OldGroup = facts[2].toUInt();
        outcome.NewGroup = facts[3].toUInt();
    }
    return outcome;
}

// A file replaced in the writer's folder: the new one is the writer's, and
// nobody may do more with it than with the old one.
void TestWholeFile::access_data()
{
    QTest::addColumn<bool>("there");      // a file stands at the name
    QTest::addColumn<uint>("owner");      // its owner, group and mode
    QTest::addColumn<uint>("group");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QList<gid_t>>("in"); // the writer's other groups
    QTest::addColumn<uint>("newMode");
    QTest::addColumn<uint>("newGroup");
    QTest::addColumn<bool>("kept"); // the group
    const QList<gid_t> none, shared{Shared};
    QTest::newRow("own private file") << true << uint(Writer) << uint(WriterGroup) << 0600u << none << 0600u
                                      << uint(WriterGroup) << true;
    QTest::newRow("read-only file stays read-only") << true << uint(Writer) << uint(WriterGroup) << 0444u << none
                                                    << 0444u << uint(WriterGroup) << true;
    QTest::newRow("a group the writer is in, kept")
        << true << uint(Writer) << uint(Shared) << 0640u << shared << 0640u << uint(Shared) << true;
    QTest::newRow("group may write, kept")
        << true << uint(Writer) << uint(Shared) << 0664u << shared << 0664u << uint(Shared) << true;
    QTest::newRow("0640 of a group the writer is not in: private")
        << true << uint(Writer) << uint(Foreign) << 0640u << shared << 0600u << uint(WriterGroup) << false;
    QTest::newRow("0644 of a group the writer is not in: still readable by all")
        << true << uint(Writer) << uint(Foreign) << 0644u << none << 0644u << uint(WriterGroup) << false;
    QTest::newRow("0604, the group shut out: the new group too")
        << true << uint(Writer) << uint(Foreign) << 0604u << none << 0604u << uint(WriterGroup) << false;
    QTest::newRow("0660 of a group the writer is not in")
        << true << uint(Writer) << uint(Foreign) << 0660u << none << 0600u << uint(WriterGroup) << false;
    QTest::newRow("another user's 0644 file") << true << uint(Other) << uint(OtherGroup) << 0644u << none << 0644u
                                              << uint(WriterGroup) << false;
    QTest::newRow("another user's 0640 file") << true << uint(Other) << uint(OtherGroup) << 0640u << none << 0600u
                                              << uint(WriterGroup) << false;
    QTest::newRow("another user's file of a shared group")
        << true << uint(Other) << uint(Shared) << 0640u << shared << 0640u << uint(Shared) << true;
    QTest::newRow("new file: the writer's umask") << false << 0u << 0u << 0u << none << (0666u & ~WriterUmask)
                                                  << uint(WriterGroup) << true;
    // The folder's group goes to every new file in it (its set-group-ID
    // bit), the one replaced too.
    QTest::newRow("a foreign group in a folder that hands its own on")
        << true << uint(Writer) << uint(Foreign) << 0644u << shared << 0644u << uint(Shared) << false;
}

void TestWholeFile::access()
{
    QFETCH(bool, there);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(uint, mode);
    QFETCH(QList<gid_t>, in);
    QFETCH(uint, newMode);
    QFETCH(uint, newGroup);
    QFETCH(bool, kept);
    const bool handsOn = newGroup == Shared && !kept;
    const QString folder = folderFor(QString::fromLatin1(QTest::currentDataTag()), Writer,
                                     handsOn ? Shared : WriterGroup, handsOn ? 02755 : 0755);
    QVERIFY(!folder.isEmpty());
    const QString path = folder + QStringLiteral("/m7.pdf");
    const QByteArray native = QFile::encodeName(path);
    if (there) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old sheet\n");
        old.close();
        QCOMPARE(::chown(native.constData(), owner, group), 0);
        QCOMPARE(::chmod(native.constData(), mode), 0);
    }

    const Outcome outcome = writeAsWriter(path, in);
    QCOMPARE(outcome.Error, 0);
    QCOMPARE(outcome.Written, path);
    QCOMPARE(outcome.Replaced, there);
    QCOMPARE(outcome.GroupKept, kept);
    if (!kept) {
        QCOMPARE(outcome.OldGroup, gid_t(group));
        QCOMPARE(outcome.NewGroup, gid_t(newGroup));
    }
    struct stat now {};
    QCOMPARE(::lstat(native.constData(), &now), 0);
    QVERIFY(S_ISREG(now.st_mode));
    QCOMPARE(now.st_uid, Writer);
    QCOMPARE(uint(now.st_gid), newGroup);
    QCOMPARE(QString::number(now.st_mode & 07777, 8), QString::number(newMode, 8));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), NewBytes);
    // Nothing left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("m7.pdf")});
}

// A link at the name is followed to the file it names, whether that file
// exists or not, and stays; a failure names the file it leads to.
void TestWholeFile::links_data()
{
    QTest::addColumn<QString>("link");     // where the link leads, from its folder
    QTest::addColumn<bool>("targetThere"); // a file stands there
    QTest::addColumn<uint>("targetFolderMode");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("written"); // from the test's folder
    QTest::newRow("to a file elsewhere") << QStringLiteral("../archives/m7.pdf") << true << 0755u << 0
                                         << QStringLiteral("archives/m7.pdf");
    QTest::newRow("dangling, to a new file") << QStringLiteral("../archives/m7.pdf") << false << 0755u << 0
                                             << QStringLiteral("archives/m7.pdf");
    QTest::newRow("into a read-only folder") << QStringLiteral("../archives/m7.pdf") << true << 0555u << EACCES
                                             << QStringLiteral("archives/m7.pdf");
    QTest::newRow("dangling, into a missing folder")
        << QStringLiteral("../archives/absent/m7.pdf") << false << 0755u << ENOENT
        << QStringLiteral("archives/absent/m7.pdf");
    QTest::newRow("to itself") << QStringLiteral("m7.pdf") << false << 0755u << ELOOP
                               << QStringLiteral("documents/m7.pdf");
}

void TestWholeFile::links()
{
    QFETCH(QString, link);
    QFETCH(bool, targetThere);
    QFETCH(uint, targetFolderMode);
    QFETCH(int, error);
    QFETCH(QString, written);
    const QString row = QStringLiteral("link ") + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(!folderFor(row, 0, 0, 0755).isEmpty());
    const QString documents = folderFor(row + QStringLiteral("/documents"), Writer, WriterGroup, 0755);
    const QString archives = folderFor(row + QStringLiteral("/archives"), Writer, WriterGroup, 0755);
    QVERIFY(!documents.isEmpty() && !archives.isEmpty());
    const QString target = archives + QStringLiteral("/m7.pdf");
    if (targetThere) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old sheet\n");
    }
    QCOMPARE(::chmod(QFile::encodeName(archives).constData(), targetFolderMode), 0);
    const QString path = documents + QStringLiteral("/m7.pdf");
    QCOMPARE(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(path).constData()), 0);

    const Outcome outcome = writeAsWriter(path, {});
    QCOMPARE(outcome.Error, error);
    QCOMPARE(QDir::cleanPath(outcome.Written), root_.filePath(row + QLatin1Char('/') + written));
    // The link stays a link, and leads where it led.
    QVERIFY(QFileInfo(path).isSymLink());
    char leads[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), leads, sizeof leads);
    QCOMPARE(QFile::decodeName(QByteArray(leads, length > 0 ? length : 0)), link);
    QFile file(target);
    if (error == 0) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), NewBytes);
    } else if (targetThere) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the old sheet\n"));
    }
    QCOMPARE(QDir(documents).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("m7.pdf")});
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--write") == 0)
        return writeAs(argv[2]);
    QCoreApplication app(argc, argv);
    TestWholeFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wholefile.moc"

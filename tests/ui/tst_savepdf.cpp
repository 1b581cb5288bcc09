// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet saved as a PDF file with Ctrl+S in the real program, the save
// dialog answered by the test as the dialog would return the user's choice:
// the suffix, the question before a file is replaced (what it says of a
// read-only file and of a link), links followed, the folder that failed
// named, the dialog opened again after "Non" and after an error box, and the
// notice when the replaced file's group could not be kept.
#include <QtTest>

#include <QTemporaryDir>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProgramFixture.h"
#include "SheetFileName.h"

namespace {

// What stands at "docs/m7.pdf" before the save.
enum There {
    Nothing,
    File,             // a file of the user's, 0644
    ReadOnlyFile,     // 0444
    RootsPrivateFile, // root's, 0640, in a folder of the user's (the user is nobody)
    LinkToFile,       // to archives/m7.pdf
    DanglingLink,     // to archives/m7.pdf, which is not there
    LinkIntoReadOnly, // to archives/m7.pdf, in a folder the user may not write to
    LinkToFolder,     // to archives/
    LinkToLink,       // to docs/m6.pdf, a link to archives/m7.pdf
};

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
const QByteArray OldBytes = "the old sheet\n";

bool isPdf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

} // namespace

class TestSavePdf : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void save_data();
    void save();

private:
    QStringList errors_;
    QStringList questions_;
    int answer_ = mrNo;
    QTemporaryDir work_;
    int rows_ = 0;
};

void TestSavePdf::initTestCase()
{
    QVERIFY(work_.isValid());
    // Nobody walks through to the folders of its rows.
    QCOMPARE(::chmod(QFile::encodeName(work_.path()).constData(), 0755), 0);
    QVERIFY(StartProgram(errors_, questions_, answer_));
}

void TestSavePdf::cleanupTestCase()
{
    PromptForFileNameHook = nullptr;
    if (Form1)
        Application->DestroyObjects();
}

void TestSavePdf::save_data()
{
    QTest::addColumn<int>("there");
    QTest::addColumn<QString>("typed");     // what the dialog returns, from the row's folder
    QTest::addColumn<int>("answer");        // to the replace question
    QTest::addColumn<QString>("question");  // asked, %1 standing for the row's folder; empty for none
    QTest::addColumn<QString>("error");     // shown, likewise
    QTest::addColumn<QString>("saved");     // the new sheet, from the row's folder; empty for none
    QTest::addColumn<QString>("reopened");  // "folder|name" the dialog opens with next; empty for none
    const QString replace = QStringLiteral("« m7.pdf » existe déjà. Voulez-vous le remplacer ?");
    const QString proposed = QStringLiteral("<proposed>");
    QTest::newRow("new file, the suffix added")
        << int(Nothing) << QStringLiteral("docs/m7") << int(mrNo) << QString() << QString()
        << QStringLiteral("docs/m7.pdf") << QString();
    QTest::newRow("a name with a dot, the suffix added")
        << int(Nothing) << QStringLiteral("docs/m7.v2") << int(mrNo) << QString() << QString()
        << QStringLiteral("docs/m7.v2.pdf") << QString();
    QTest::newRow("the suffix in capitals is the suffix")
        << int(Nothing) << QStringLiteral("docs/M7.PDF") << int(mrNo) << QString() << QString()
        << QStringLiteral("docs/M7.PDF") << QString();
    QTest::newRow("a file replaced after Oui") << int(File) << QStringLiteral("docs/m7") << int(mrYes) << replace
                                               << QString() << QStringLiteral("docs/m7.pdf") << QString();
    QTest::newRow("Non: the dialog again, with the name") << int(File) << QStringLiteral("docs/m7.pdf") << int(mrNo)
                                                          << replace << QString() << QString()
                                                          << QStringLiteral("docs|m7.pdf");
    QTest::newRow("a read-only file: the question says so")
        << int(ReadOnlyFile) << QStringLiteral("docs/m7.pdf") << int(mrYes)
        << QStringLiteral("« m7.pdf » existe déjà et est protégé en écriture. Voulez-vous le remplacer quand même ?")
        << QString() << QStringLiteral("docs/m7.pdf") << QString();
    QTest::newRow("a link to a file: where it leads, the file replaced")
        << int(LinkToFile) << QStringLiteral("docs/m7.pdf") << int(mrYes)
        << QStringLiteral("« m7.pdf » est un lien vers « %1/archives/m7.pdf », qui existe déjà. "
                          "Voulez-vous le remplacer ?")
        << QString() << QStringLiteral("archives/m7.pdf") << QString();
    QTest::newRow("a link to a link: the file at the end named and replaced")
        << int(LinkToLink) << QStringLiteral("docs/m7.pdf") << int(mrYes)
        << QStringLiteral("« m7.pdf » est un lien vers « %1/archives/m7.pdf », qui existe déjà. "
                          "Voulez-vous le remplacer ?")
        << QString() << QStringLiteral("archives/m7.pdf") << QString();
    QTest::newRow("a link that leads nowhere: followed")
        << int(DanglingLink) << QStringLiteral("docs/m7.pdf") << int(mrNo) << QString() << QString()
        << QStringLiteral("archives/m7.pdf") << QString();
    QTest::newRow("a link into a read-only folder: that folder named, the dialog again")
        << int(LinkIntoReadOnly) << QStringLiteral("docs/m7.pdf") << int(mrYes)
        << QStringLiteral("« m7.pdf » est un lien vers « %1/archives/m7.pdf », qui existe déjà. "
                          "Voulez-vous le remplacer ?")
        << QStringLiteral("Impossible d'enregistrer le fichier « %1/docs/m7.pdf » : le dossier « %1/archives », "
                          "où mène le lien, est protégé en écriture.")
        << QString() << QStringLiteral("docs|m7.pdf");
    QTest::newRow("a folder's name: that folder, the name proposed")
        << int(Nothing) << QStringLiteral("archives") << int(mrNo) << QString() << QString() << QString()
        << QStringLiteral("archives|") + proposed;
    QTest::newRow("a link to a folder: that folder, the name proposed")
        << int(LinkToFolder) << QStringLiteral("docs/m7") << int(mrNo) << QString() << QString() << QString()
        << QStringLiteral("docs/m7.pdf|") + proposed;
    QTest::newRow("a group that cannot be kept: told")
        << int(RootsPrivateFile) << QStringLiteral("docs/m7.pdf") << int(mrYes) << replace << QString()
        << QStringLiteral("docs/m7.pdf") << QString();
}

void TestSavePdf::save()
{
    QFETCH(int, there);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, error);
    QFETCH(QString, saved);
    QFETCH(QString, reopened);
    // The user is nobody where only the file system's rules show the fault.
    const bool asNobody = there == LinkIntoReadOnly || there == RootsPrivateFile;
    if (asNobody && ::geteuid() != 0)
        QSKIP("needs root, to save as another user");

    const QDir row(work_.filePath(QString::number(++rows_)));
    QVERIFY(row.mkpath(QStringLiteral("docs")) && row.mkpath(QStringLiteral("archives")));
    const QString docs = row.filePath(QStringLiteral("docs")), archives = row.filePath(QStringLiteral("archives"));
    const QString name = row.filePath(QStringLiteral("docs/m7.pdf"));
    const QString target = row.filePath(QStringLiteral("archives/m7.pdf"));
    const auto write = [](const QString &path, mode_t mode) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(OldBytes) == OldBytes.size()
               && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    const auto link = [](const QString &to, const QString &at) {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
    };
    switch (There(there)) {
    case Nothing: break;
    case File: QVERIFY(write(name, 0644)); break;
    case ReadOnlyFile: QVERIFY(write(name, 0444)); break;
    case RootsPrivateFile:
        QVERIFY(write(name, 0640));
        QCOMPARE(::chown(QFile::encodeName(name).constData(), 0, 0), 0);
        QCOMPARE(::chown(QFile::encodeName(docs).constData(), Nobody, NoGroup), 0);
        break;
    case LinkToFile: QVERIFY(write(target, 0644) && link(target, name)); break;
    case DanglingLink: QVERIFY(link(target, name)); break;
    case LinkIntoReadOnly:
        QVERIFY(write(target, 0644) && link(target, name));
        QCOMPARE(::chmod(QFile::encodeName(archives).constData(), 0555), 0);
        break;
    case LinkToFolder: QVERIFY(link(archives, name)); break;
    case LinkToLink:
        QVERIFY(write(target, 0644) && link(target, row.filePath(QStringLiteral("docs/m6.pdf")))
                && link(QStringLiteral("m6.pdf"), name));
        break;
    }

    const QString proposed = SheetFileName(Form1->EditNOM->Text(), Form1->EditEXAMEN->Text());
    QStringList offers;
    PromptForFileNameHook = [&](const QString &folder, const QString &offered) {
        offers << row.relativeFilePath(folder) + QLatin1Char('|')
                      + (offered == proposed ? QStringLiteral("<proposed>") : offered);
        if (offers.size() > 1)
            return QString(); // the dialog again: cancelled
        if (asNobody) {
            ::setfsgid(NoGroup);
            ::setfsuid(Nobody);
        }
        return row.filePath(typed);
    };
    errors_.clear();
    questions_.clear();
    answer_ = answer;
    Dispatch([] { Form1->SaveSheetPdf(nullptr); });
    if (asNobody) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    PromptForFileNameHook = nullptr;

    QStringList expectedQuestions;
    if (!question.isEmpty())
        expectedQuestions << QString(question).replace(QStringLiteral("%1"), row.path());
    if (there == RootsPrivateFile)
        expectedQuestions << QStringLiteral("La fiche est enregistrée dans « %1 », mais le fichier n'a pas pu garder "
                                            "le groupe « root » du fichier remplacé : il est maintenant du groupe "
                                            "« %2 », qui n'y a pas plus de droits que les autres utilisateurs.")
                                 .arg(name, GroupName(NoGroup));
    QCOMPARE(questions_, expectedQuestions);
    QCOMPARE(errors_, error.isEmpty() ? QStringList() : QStringList{QString(error).replace(QStringLiteral("%1"), row.path())});
    QCOMPARE(offers.mid(1), reopened.isEmpty() ? QStringList() : QStringList{reopened});
    if (!saved.isEmpty())
        QVERIFY2(isPdf(row.filePath(saved)), qPrintable(saved));
    // What was there and is not replaced stays as it was.
    if (saved.isEmpty() && (there == File || there == LinkIntoReadOnly)) {
        QFile old(there == File ? name : target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), OldBytes);
    }
    // A link stays a link.
    if (there >= LinkToFile)
        QVERIFY(QFileInfo(name).isSymLink());
    if (there == LinkToLink)
        QVERIFY(QFileInfo(row.filePath(QStringLiteral("docs/m6.pdf"))).isSymLink());
    struct stat file {};
    if (there == ReadOnlyFile) {
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &file), 0);
        QCOMPARE(file.st_mode & 0777, mode_t(0444));
    }
    if (there == RootsPrivateFile) {
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &file), 0);
        QCOMPARE(file.st_mode & 0777, mode_t(0600));
        QCOMPARE(file.st_uid, Nobody);
        QCOMPARE(file.st_gid, NoGroup);
    }
    // Nothing half written left beside the names.
    for (const QString &folder : {docs, archives})
        for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QVERIFY2(!entry.startsWith(QLatin1Char('.')), qPrintable(entry));
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestSavePdf test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_savepdf.moc"

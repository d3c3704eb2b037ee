// The window's start and the saved targets: only a target with an interrupted save is touched,
// and what came of completing it is said once, after the window is up.

#include "core/output/TextAppender.h"
#include "support/MainFixture.h"

#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace harvix;

namespace {

// A save of `url` to `path` that SIGKILL cut short once its journal was made lasting.
bool KilledSave(const QString& path, const char* url)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        SetTextAppendStepHook([](const char* step) {
            if (std::strcmp(step, "journal") == 0)
                ::raise(SIGKILL);
        });
        (void)AppendUrlsToTextFile(path.toStdString(), std::vector<std::string_view>{url});
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) &&
           QFileInfo::exists(QFileInfo(path).dir().filePath("." + QFileInfo(path).fileName() +
                                                            ".harvix-journal"));
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestStartRepair : public QObject
{
    Q_OBJECT

private slots:
    // A saved TextFile target that cannot be written, or is not a file at all, has nothing to
    // complete: the window starts without a box, and the target is not opened.
    void targetWithoutInterruptedSaveIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only") << "read-only";
        QTest::newRow("FIFO") << "fifo";
    }

    void targetWithoutInterruptedSaveIsLeftAlone()
    {
        QFETCH(QString, kind);
        MainFixture f;
        QString target = f.Path("list.txt");
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(qPrintable(target), 0600), 0);
        } else {
            f.Write("list.txt", "kept\n");
            QCOMPARE(::chmod(qPrintable(target), 0444), 0);
        }
        f.Write("HX.ini", QString("[Output]\nFile=%1\n").arg(target).toUtf8());
        MainWindow& form = f.Open();
        form.show();
        QTest::qWait(20);
        QCOMPARE(f.log.errors, QStringList());
        QCOMPARE(f.log.informations, QStringList());
        if (kind != "fifo")
            QCOMPARE(Bytes(target), QByteArray("kept\n"));
    }

    // An interrupted save that cannot be completed (its file is read-only now) is reported once,
    // after the window is up; one that can is completed, and that is said after it too.
    void interruptedSaveIsReportedOnceTheWindowIsUp_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("completed") << false;
        QTest::newRow("read-only now") << true;
    }

    void interruptedSaveIsReportedOnceTheWindowIsUp()
    {
        QFETCH(bool, readOnly);
        MainFixture f;
        const QString target = f.Write("list.txt", "kept\n");
        QVERIFY(KilledSave(target, "http://interrupted.example/"));
        if (readOnly)
            QCOMPARE(::chmod(qPrintable(target), 0444), 0);
        f.Write("HX.ini", QString("[Output]\nFile=%1\n").arg(target).toUtf8());

        f.form = std::make_unique<MainWindow>(f.IniPath(), std::vector<std::string>{},
                                              std::make_unique<FakeDialogs>(&f.log));
        QCOMPARE(f.log.errors.size() + f.log.informations.size(), qsizetype(0));
        f.form->show();
        QVERIFY(QTest::qWaitFor([&] { return f.log.errors.size() + f.log.informations.size() > 0; },
                                5000));
        QTest::qWait(20);
        if (readOnly) {
            QCOMPARE(f.log.errors,
                     QStringList{"Cannot open file \"" + target + "\". Permission denied"});
            QCOMPARE(f.log.informations, QStringList());
            QCOMPARE(Bytes(target), QByteArray("kept\n"));
        } else {
            QCOMPARE(f.log.errors, QStringList());
            QCOMPARE(f.log.informations,
                     QStringList{"An interrupted save to \"" + target + "\" was completed"});
            QCOMPARE(Bytes(target), QByteArray("kept\r\n\r\nhttp://interrupted.example/\r\n"));
        }
    }
};

QTEST_MAIN(TestStartRepair)
#include "tst_startrepair.moc"

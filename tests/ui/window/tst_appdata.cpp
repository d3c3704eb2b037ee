// The program's files for the desktop: the desktop entry, the AppStream data, the window icon,
// and the licence wherever a user or a packager looks for it.

#include "support/MainFixture.h"
#include "support/RunHarvix.h"
#include "ui/window/AboutBox.h"
#include "ui/window/AppMain.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace harvix;
using harvix::test::Harvix;
using harvix::test::NoDisplay;
using harvix::test::Run;

namespace {

// Holds the desktop and licence data to what the program itself says and to the system's own
// validators. The files are read from paths given by macros, and their text is matched byte for
// byte or handed to a validator. Tool runs such a validator, waiting up to 60 seconds, and returns
// its exit status and output, which the tests print when a check fails. Where a validator or the
// type database is not installed, the test is skipped instead of failed. The tests share no state,
// so their order does not matter.
Run Tool(const QString& program, const QStringList& args)
{
    QProcess process;
    // Both streams land in one buffer, so a complaint is found whichever stream the tool prints it
    // on; the third member of the result stays empty.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAll(), {}};
}

} // namespace

class TestAppData : public QObject
{
    Q_OBJECT

private slots:
    // The licence is stated wherever a user or a packager looks for it.
    void licenceIsStatedEverywhere()
    {
        // A file that cannot be opened reads as empty, so the startsWith or contains check on it
        // fails and no separate check for opening is needed.
        const auto read = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString source = HARVIX_SOURCE_DIR;
        const QByteArray licence = read(source + "/LICENSE");
        QVERIFY(licence.startsWith("MIT License\n\nCopyright (c) 2026 The Harvix developers\n"));
        QVERIFY(licence.contains("Permission is hereby granted, free of charge"));
        QVERIFY(read(HARVIX_METAINFO_FILE).contains("<project_license>MIT</project_license>"));
        const QByteArray copyright = read(source + "/packaging/debian/copyright");
        QVERIFY(
            copyright.contains("Files: *\nCopyright: 2026 The Harvix developers\nLicense: MIT\n"));
        QVERIFY(copyright.contains("\nLicense: MIT\n Permission is hereby granted"));
        AboutBox about;
        QCOMPARE(Child<QLabel>(about, "Label3")->text(),
                 QString("Copyright (C) 2026 The Harvix developers.\nMIT licence"));
        const Run run = Harvix({"--version"}, NoDisplay());
        QVERIFY(run.out.contains("\nCopyright (C) 2026 The Harvix developers.\nLicense MIT"));
        // The version macro is joined into the literal, so a new version number fails here until
        // NEWS has an entry for it.
        QVERIFY(read(source + "/NEWS").contains("* Harvix " HARVIX_VERSION " ("));
    }

    void desktopEntryValidates()
    {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
        const Run run = Tool(validator, {HARVIX_DESKTOP_FILE});
        QVERIFY2(run.status == 0, run.out.constData());
        // A zero status is not enough: a mere warning in the output fails the test as well.
        QVERIFY2(!run.out.contains("error") && !run.out.contains("warning"), run.out.constData());
    }

    // The entry claims log files only: claiming text/plain would make Harvix the opener of
    // every text file on a desktop where no other is set. Each type it claims is one that
    // shared-mime-info knows, so that file managers can tell such files.
    void desktopEntryClaimsLogsOnly()
    {
        QFile entry(HARVIX_DESKTOP_FILE);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QByteArrayList types;
        for (const QByteArray& line : entry.readAll().split('\n')) {
            // 9 is the length of "MimeType=". "MimeType=text/x-log;" gives two parts, "text/x-log"
            // and an empty one after the semicolon.
            if (line.startsWith("MimeType="))
                types = line.mid(9).split(';');
        }
        // Takes off the empty part that the closing semicolon leaves, so that only real types are
        // compared next. A missing MimeType line gives "none" and fails, as does a list that does
        // not end in a semicolon.
        QCOMPARE(types.size() > 0 ? types.takeLast() : QByteArray("none"), QByteArray());
        QCOMPARE(types, QByteArrayList{"text/x-log"});
        QFile known("/usr/share/mime/packages/freedesktop.org.xml");
        if (!known.open(QIODevice::ReadOnly))
            QSKIP("shared-mime-info is not installed");
        const QByteArray database = known.readAll();
        for (const QByteArray& type : types)
            QVERIFY2(database.contains("<mime-type type=\"" + type + "\">"), type.constData());
    }

    void metainfoValidates()
    {
        const QString validator = QStandardPaths::findExecutable("appstreamcli");
        if (validator.isEmpty())
            QSKIP("appstreamcli is not installed (Debian package appstream)");
        // Without --no-net the validator would also try the web addresses in the file, and the
        // result would depend on the network.
        const Run run = Tool(validator, {"validate", "--no-net", HARVIX_METAINFO_FILE});
        QVERIFY2(run.status == 0, run.out.constData());
        QFile metainfo(HARVIX_METAINFO_FILE);
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        QVERIFY(metainfo.readAll().contains("<release version=\"" HARVIX_VERSION "\""));
    }

    void windowIconIsBuiltIn()
    {
        const QIcon icon = AppIcon();
        QVERIFY(!icon.isNull());
        const QImage image = icon.pixmap(48, 48).toImage();
        QVERIFY2(!image.isNull(), "no SVG icon engine (Debian package libqt6svg6)");
        // An opaque centre and a clear corner show that a shape was drawn on a transparent ground;
        // a blank or fully filled image fails one of the two.
        QCOMPARE(image.pixelColor(image.rect().center()).alpha(), 255);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }
};

QTEST_MAIN(TestAppData)
#include "tst_appdata.moc"

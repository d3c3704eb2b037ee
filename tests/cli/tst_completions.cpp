// harvix-cli's completions for bash, zsh and fish, made from the option table: each shell
// completes an option, a value of one and file names, from the files as they are installed.

#include "cli/CliOptions.h"
#include "cli/Completions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace harvix;

namespace {

QString Script(const char* name)
{
    return QStringLiteral(HARVIX_COMPLETIONS_DIR "/") + name;
}

// Only standard output comes back; exit code and error output are dropped. A program that cannot
// start therefore gives an empty result, and one that runs over 60 seconds is killed and gives
// what it had printed so far. File names complete relative to `folder`; when it is empty, the
// test's own working directory applies.
QByteArray RunShell(const QString& program, const QStringList& args, const QString& folder = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    if (!process.waitForFinished(60000))
        process.kill();
    return process.readAllStandardOutput();
}

// What bash completes for `words` (the last is the word under the cursor), with the script
// found as bash-completion finds an installed one: by its name under XDG_DATA_DIRS.
QByteArray BashCompletes(const QString& dataDir, const QStringList& words, const QString& folder)
{
    // Quoting each word keeps bash from interpreting it inside the array. The words themselves
    // must not hold a single quote.
    QString array;
    for (const QString& word : words)
        array += " '" + word + "'";
    // This plays the part of bash after a Tab: it fills the COMP_ variables, asks `complete -p`
    // for the registered function's name, calls it and prints COMPREPLY one entry per line. For
    // {"harvix-cli", "--enc"} COMP_CWORD is 1, and COMP_POINT puts the cursor at the end of the
    // line. With no completions printf still prints one bare newline.
    const QString script =
        "export XDG_DATA_DIRS=" + dataDir +
        "; source /usr/share/bash-completion/bash_completion; _completion_loader harvix-cli;"
        "COMP_WORDS=(" +
        array + "); COMP_CWORD=" + QString::number(words.size() - 1) +
        "; COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE};"
        "$(complete -p harvix-cli | sed 's/.*-F \\([^ ]*\\).*/\\1/') 2>/dev/null;"
        "printf '%s\\n' \"${COMPREPLY[@]}\"";
    return RunShell("bash", {"-c", script}, folder);
}

// What zsh makes of the line `typed` after a Tab, in an interactive shell on a pseudo-terminal.
QByteArray ZshCompletes(const QString& functionDir, const QString& typed, const QString& folder)
{
    // The helper script hands its result over in a file, not on standard output. "(nothing)" marks
    // a file that was never written, which an empty line could not be told from otherwise.
    QTemporaryDir dir;
    const QString out = dir.filePath("line");
    RunShell("zsh", {"-f", HARVIX_ZSH_COMPLETES, functionDir, typed, folder, out});
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nothing)");
}

// What fish completes for the line `typed`, without descriptions.
QByteArray FishCompletes(const QString& typed, const QString& folder)
{
    const QByteArray all =
        RunShell("fish",
                 {"--no-config", "-c",
                  "source " + Script("harvix-cli.fish") + "; complete -C '" + typed + "'"},
                 folder);
    QByteArrayList words;
    // fish prints a candidate, a tab and its description on each line, so the part before the
    // first tab is kept. The empty piece after the last newline is skipped.
    for (const QByteArray& line : all.split('\n')) {
        if (!line.isEmpty())
            words << line.split('\t').front();
    }
    return words.join(' ');
}

void NeedShell(const char* shell)
{
    if (QStandardPaths::findExecutable(shell).isEmpty())
        QSKIP(qPrintable(QString("%1 is not installed").arg(shell)));
}

} // namespace

// The tests for the three shells run in one shared folder that holds just the folder "links" and
// the file "access.log", so the right answer for a file or folder name is a single known entry.
class TestCompletions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other tests, which rely on both names being there. The
    // log stays empty, as only its name is completed.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(QDir(m_folder.path()).mkdir("links"));
        QFile log(m_folder.filePath("access.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
    }

    // The scripts written at build time are the generator's, and every option of the table is
    // in each of them (so an option added to the table completes in all three).
    void everyOptionInEveryShell()
    {
        const std::pair<Shell, const char*> files[] = {{Shell::Bash, "harvix-cli"},
                                                       {Shell::Zsh, "_harvix-cli"},
                                                       {Shell::Fish, "harvix-cli.fish"}};
        for (const auto& [shell, name] : files) {
            QFile file(Script(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            const QByteArray text = file.readAll();
            // The comparison is byte for byte, so an installed script left over from an older
            // option table fails even if it still names every option.
            QCOMPARE(text, QByteArray::fromStdString(CompletionScript(shell)));
            for (const OptionSpec& spec : OptionSpecs()) {
                const QByteArray longName = QByteArray::fromStdString(std::string(spec.longName));
                // fish scripts declare a long name as "-l name" without dashes. The space after it
                // keeps a longer name with the same beginning from matching.
                QVERIFY2(
                    text.contains(shell == Shell::Fish ? "-l " + longName + " " : "--" + longName),
                    longName.constData());
            }
        }
    }

    void bash()
    {
        NeedShell("bash");
        if (!QFile::exists("/usr/share/bash-completion/bash_completion"))
            QSKIP("bash-completion is not installed");
        // Laid out as installed: <data dir>/bash-completion/completions/harvix-cli.
        QTemporaryDir data;
        // QFile::copy does not create missing folders, so the path has to exist first.
        QVERIFY(QDir(data.path()).mkpath("bash-completion/completions"));
        QVERIFY(QFile::copy(Script("harvix-cli"),
                            data.filePath("bash-completion/completions/harvix-cli")));
        const QString folder = m_folder.path();
        QCOMPARE(BashCompletes(data.path(), {"harvix-cli", "--enc"}, folder),
                 QByteArray("--encoding=\n"));
        // A lone "-" should offer each long name, plus the short one where an option has it: an
        // option with both adds 2, one without a short name adds 1. Bash's answer has one line per
        // name, so its newlines are counted.
        qsizetype names = 0;
        for (const OptionSpec& spec : OptionSpecs())
            names += spec.shortName != '\0' ? 2 : 1;
        QCOMPARE(BashCompletes(data.path(), {"harvix-cli", "-"}, folder).count('\n'), names);
        QCOMPARE(BashCompletes(data.path(), {"harvix-cli", "--encoding", "utf-16"}, folder),
                 QByteArray("utf-16le\nutf-16be\n"));
        // Bash splits words at "=", so `--encoding=utf-16b` reaches the function as three words,
        // and only the value after the sign is completed.
        QCOMPARE(BashCompletes(data.path(), {"harvix-cli", "--encoding", "=", "utf-16b"}, folder),
                 QByteArray("utf-16be\n"));
        // Here the cursor stands right after the "=", with no value typed yet. Only the folder is
        // offered; "access.log" must not appear.
        QCOMPARE(BashCompletes(data.path(), {"harvix-cli", "--shortcuts", "="}, folder),
                 QByteArray("links\n"));
        QCOMPARE(BashCompletes(data.path(), {"harvix-cli", "-c", "acc"}, folder),
                 QByteArray("access.log\n"));
    }

    void zsh()
    {
        NeedShell("zsh");
        const QString folder = m_folder.path();
        // The result is the whole edited line. It ends right after "=" so that a value can be
        // typed at once, whereas a finished value or file name below is followed by a space.
        QCOMPARE(ZshCompletes(HARVIX_COMPLETIONS_DIR, "harvix-cli --enc", folder),
                 QByteArray("harvix-cli --encoding=\n"));
        QCOMPARE(ZshCompletes(HARVIX_COMPLETIONS_DIR, "harvix-cli --encoding=utf-16b", folder),
                 QByteArray("harvix-cli --encoding=utf-16be \n"));
        // A completed folder ends in a slash without a space, so that the path can go on.
        QCOMPARE(ZshCompletes(HARVIX_COMPLETIONS_DIR, "harvix-cli --shortcuts=", folder),
                 QByteArray("harvix-cli --shortcuts=links/\n"));
        QCOMPARE(ZshCompletes(HARVIX_COMPLETIONS_DIR, "harvix-cli -n acc", folder),
                 QByteArray("harvix-cli -n access.log \n"));
    }

    void fish()
    {
        NeedShell("fish");
        const QString folder = m_folder.path();
        QCOMPARE(FishCompletes("harvix-cli --enc", folder), QByteArray("--encoding"));
        // fish returns the whole word, option part included, when the value is joined by "="; as a
        // separate word, as in the next check, it returns the bare value.
        QCOMPARE(FishCompletes("harvix-cli --encoding=utf-16", folder),
                 QByteArray("--encoding=utf-16be --encoding=utf-16le"));
        QCOMPARE(FishCompletes("harvix-cli --encoding utf-8", folder), QByteArray("utf-8"));
        // The space at the end matters: it starts a new, empty word, so the option's value is
        // completed and not its name.
        QCOMPARE(FishCompletes("harvix-cli --shortcuts ", folder), QByteArray("links/"));
        QCOMPARE(FishCompletes("harvix-cli -c acc", folder), QByteArray("access.log"));
    }

private:
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TestCompletions)
#include "tst_completions.moc"

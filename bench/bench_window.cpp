// The main window with a large log: Open, Add All, the output style switched there and back,
// Delete All. Each step runs through the window's own actions, as the menus would run them,
// and its time includes the repaint that follows. Prints each step's time and the peak memory,
// and checks that the fitted URL column is exactly as wide as its widest cell.
//
//   bench_window LOG [--font FAMILY] [--verify] [--open-only] [--then LOG2]
//
// --verify measures every cell with the font's own text layout as well (slow: a reference, not
// part of any step). --open-only stops after Open, for a profiler to see that step alone.
// --then opens LOG2 as well right after the first Open, onto the list it made: what a further
// file costs once a list is long.

#include "FindingSteps.h"
#include "support/FindChild.h"
#include "ui/common/DialogHost.h"
#include "ui/jobs/JobRunner.h"
#include "ui/lists/ColumnFit.h"
#include "ui/lists/UrlListView.h"
#include "ui/lists/UrlLists.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

using namespace harvix;
using harvix::test::Child;

namespace {

// Answers the open dialog with the benchmark's log; everything else as the real window would,
// minus modal boxes (an error box would stop the run, so errors are printed).
class BenchDialogs : public DialogHost
{
public:
    explicit BenchDialogs(QString log) : m_log(std::move(log)) {}

    void SetLog(QString log) { m_log = std::move(log); }
    std::optional<QString> RunOpenDialog(QFileDialog&) override { return m_log; }
    QStringList RunOpenDialogFiles(QFileDialog&) override { return {m_log}; }
    void ShowMessage(QWidget*, const QString& text) override { Print("message", text); }
    void ShowInformation(QWidget*, const QString& text) override { Print("information", text); }
    void ShowError(QWidget*, const QString& text) override { Print("error", text); }

private:
    static void Print(const char* kind, const QString& text)
    {
        std::fprintf(stderr, "bench_window: %s: %s\n", kind, qPrintable(text));
    }
    QString m_log;
};

// Resident memory now, in MiB.
double NowMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

// Peak resident memory of this process so far, in MiB.
double PeakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs one step and the event processing (repaint) it causes, and prints its wall-clock time,
// the processor time it used (which a busy machine inflates less) and the peak memory so far.
template <typename Step> void Timed(const char* name, Step step)
{
    QElapsedTimer clock;
    const double cpu = CpuMs();
    clock.start();
    step();
    QApplication::processEvents();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("%-26s %8.1f ms  (cpu %8.1f ms)  peak %7.1f MiB  now %7.1f MiB\n", name, ms,
                CpuMs() - cpu, PeakMiB(), NowMiB());
    std::fflush(stdout);
}

// Opens the Item menu (which enables its entries) and picks Add All / Delete All.
void ItemAllFromMenu(MainWindow& form)
{
    emit Child<QMenu>(form, "MenuItem")->aboutToShow();
    Child<QAction>(form, "ItemAll")->trigger();
}

// A command that runs in the background (Open, Save), timed until it has finished and the
// window has repainted, with a 10 ms timer on the window's thread: the longest gap between its
// ticks is how long the window stopped answering. With `rows`, also when its first rows were
// in the model and painted.
void TimedJob(const char* name, MainWindow& form, const std::function<void()>& start,
              const UrlListModel* rows = nullptr, QWidget* view = nullptr)
{
    JobRunner& jobs = *Child<JobRunner>(form, "Jobs");
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 firstRows = -1;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() / 1000 - last);
        last = clock.nsecsElapsed() / 1000;
    });
    // The first paint of the view after rows arrived.
    bool rowsIn = false;
    QObject context;
    class PaintWatch : public QObject
    {
    public:
        std::function<void()> painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted();
            return false;
        }
    } watch;
    if (rows != nullptr) {
        const auto arrived = [&] { rowsIn = rowsIn || rows->Count() > 0; };
        QObject::connect(rows, &QAbstractItemModel::rowsInserted, &context, arrived);
        QObject::connect(rows, &QAbstractItemModel::modelReset, &context, arrived);
        watch.painted = [&] {
            if (rowsIn && firstRows < 0)
                firstRows = clock.nsecsElapsed() / 1000;
        };
        view->installEventFilter(&watch);
    }
    const double cpu = CpuMs();
    const double windowCpu = ThreadCpuMs();
    clock.start();
    ticker.start();
    start();
    QEventLoop loop;
    QObject::connect(&jobs, &JobRunner::Finished, &loop, &QEventLoop::quit);
    if (jobs.Running())
        loop.exec();
    QApplication::processEvents();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    longest = std::max(longest, clock.nsecsElapsed() / 1000 - last);
    if (view != nullptr)
        view->removeEventFilter(&watch);
    std::printf("%-26s %8.1f ms  (cpu %8.1f ms)  peak %7.1f MiB  now %7.1f MiB\n", name, ms,
                CpuMs() - cpu, PeakMiB(), NowMiB());
    // What the window's own thread spent, whichever threads did the rest.
    std::printf("  window thread cpu %20.1f ms\n", ThreadCpuMs() - windowCpu);
    if (rows != nullptr)
        std::printf("  first rows %27.1f ms\n", static_cast<double>(firstRows) / 1e3);
    std::printf("  longest stall %24.1f ms\n", static_cast<double>(longest) / 1e3);
    std::fflush(stdout);
}

// The URL column's width against its widest cell measured one by one by the font itself.
bool CheckFit(const char* when, const QTableView& view, const UrlListModel& model, int column,
              bool verify)
{
    const int width = view.columnWidth(column);
    bool ok = width == FitToContentWidth(view, model, column);
    if (verify) {
        const QFontMetrics metrics(view.font());
        int widest = 0;
        for (int row = 0; row < model.Count(); ++row) {
            const std::string& text = model.CellText(row, column);
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromLocal8Bit(
                                          text.data(), static_cast<qsizetype>(text.size()))));
        }
        ok = ok && WidestTextWidth(model, column, view.font()) == widest;
    }
    std::printf("  fit check (%s): column %d is %d px%s\n", when, column, width,
                ok ? ", exact" : ", NOT EXACT");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString log;
    QString font;
    bool verify = false;
    bool openOnly = false;
    QString then;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verify") == 0)
            verify = true;
        else if (std::strcmp(argv[i], "--open-only") == 0)
            openOnly = true;
        else if (std::strcmp(argv[i], "--then") == 0 && i + 1 < argc)
            then = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc)
            font = QString::fromLocal8Bit(argv[++i]);
        else
            log = QString::fromLocal8Bit(argv[i]);
    }
    if (log.isEmpty()) {
        std::fprintf(
            stderr,
            "usage: bench_window LOG [--font FAMILY] [--verify] [--open-only] [--then LOG2]\n");
        return 2;
    }

    QTemporaryDir settings;
    const QString ini = settings.filePath("HX.ini");
    if (!font.isEmpty()) {
        QFile file(ini);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Font]\r\nName=" + font.toLocal8Bit() + "\r\n");
    }

    std::printf("%-61s peak %7.1f MiB\n", "start", PeakMiB());
    auto dialogs = std::make_unique<BenchDialogs>(log);
    BenchDialogs& answers = *dialogs;
    MainWindow form(ini.toStdString(), {}, std::move(dialogs));
    form.show();
    QApplication::processEvents();
    std::printf("%-61s peak %7.1f MiB\n", "window shown", PeakMiB());

    bool exact = true;
    TimedJob(
        "Open (extract, fill, fit)", form, [&] { Child<QAction>(form, "FileOpen")->trigger(); },
        &form.Lists().Found(), Child<UrlListView>(form, "ListView")->viewport());
    std::printf("  %d items, font %s\n", form.Lists().Found().Count(),
                qPrintable(QFontInfo(Child<UrlListView>(form, "ListView")->font()).family()));
    exact &= CheckFit("Found list", *Child<UrlListView>(form, "ListView"), form.Lists().Found(), 1,
                      verify);
    if (!then.isEmpty()) {
        answers.SetLog(then);
        TimedJob("Open onto the list", form, [&] { Child<QAction>(form, "FileOpen")->trigger(); });
        std::printf("  %d items\n", form.Lists().Found().Count());
    }
    if (openOnly)
        return exact ? 0 : 1;

    Timed("Add All", [&] { ItemAllFromMenu(form); });
    exact &= CheckFit("Save list", *Child<UrlListView>(form, "SaveListView"), form.Lists().Save(),
                      1, verify);

    Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
    QApplication::processEvents();

    Timed("Style TextFile", [&] { Child<QAction>(form, "opsText")->trigger(); });
    exact &= CheckFit("text style", *Child<UrlListView>(form, "SaveListView"), form.Lists().Save(),
                      0, verify);
    Timed("Style ShortCutFile", [&] { Child<QAction>(form, "opsShortCut")->trigger(); });
    exact &= CheckFit("shortcut style", *Child<UrlListView>(form, "SaveListView"),
                      form.Lists().Save(), 1, verify);

    Timed("Delete All", [&] { ItemAllFromMenu(form); });
    std::printf("  Save list: %d items, Found list: %d items\n", form.Lists().Save().Count(),
                form.Lists().Found().Count());

    // The count and first-place columns on the Found list, a sort by count and back.
    Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabFL"));
    QApplication::processEvents();
    UrlListView& found = *Child<UrlListView>(form, "ListView");
    Timed("Count columns shown", [&] { Child<QAction>(form, "OptCountOrigin")->trigger(); });
    Timed("Sort by count", [&] { found.header()->sectionClicked(2); });
    std::printf("  first row seen %s\n",
                qPrintable(found.model()->data(found.model()->index(0, 2)).toString()));
    Timed("First-seen order again", [&] { found.header()->sectionClicked(2); });
    Timed("Count columns hidden", [&] { Child<QAction>(form, "OptCountOrigin")->trigger(); });

    // Saving 100,000 shortcut files from the Save list, into a fresh folder.
    {
        QTemporaryDir out;
        const int n = std::min(100000, form.Lists().Found().Count());
        ListItems items(form.Lists().Found().Items().begin(),
                        form.Lists().Found().Items().begin() + n);
        form.Lists().Save().Append(std::move(items));
        Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabSL"));
        Child<QLineEdit>(form, "Edit2")->setText(out.path());
        QApplication::processEvents();
        std::printf("  saving %d shortcut files\n", n);
        TimedJob("Save (shortcut files)", form,
                 [&] { Child<QAction>(form, "FileSave")->trigger(); });
    }
    bench::FindingSteps(form, NowMiB, PeakMiB);
    std::printf("peak memory %.1f MiB\n", PeakMiB());
    return exact ? 0 : 1;
}

#pragma once

// The window's finding steps on a long Found list, through the widgets' names as a user would
// reach them: each keystroke of a filter, a regular expression, Ctrl+A and Add of every row,
// the hosts panel, and what a filter costs in memory. Times include the repaint that follows.

#include "support/FindChild.h"
#include "ui/lists/FilterBar.h"
#include "ui/lists/HostsPanel.h"
#include "ui/lists/UrlListView.h"
#include "ui/lists/UrlLists.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <cstdio>
#include <ctime>

namespace harvix::bench {

// Processor time of the whole process so far, in ms: on a busy machine the fairer figure.
inline double ProcessCpuMs()
{
    return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// Runs `step` and the repaint it causes; its wall-clock time in ms. Prints the processor time
// it took after `label` when one is given.
template <typename Step> double Ms(Step step, const char* label = nullptr)
{
    QElapsedTimer clock;
    const double cpu = ProcessCpuMs();
    clock.start();
    step();
    QApplication::processEvents();
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (label != nullptr)
        std::printf("  (%s: cpu %.1f ms)\n", label, ProcessCpuMs() - cpu);
    return ms;
}

// `nowMiB()` and `peakMiB()`: resident memory now and at most so far. Each step's line is
// followed by both, so that a rise of the peak can be told to its step.
template <typename NowMiB, typename PeakMiB>
void FindingSteps(MainWindow& form, NowMiB nowMiB, PeakMiB peakMiB)
{
    const auto memory = [&] {
        std::printf("  memory: peak %7.1f MiB  now %7.1f MiB\n", peakMiB(), nowMiB());
    };
    using test::Child;
    Child<QTabWidget>(form, "PageControl")->setCurrentWidget(Child<QWidget>(form, "TabFL"));
    QApplication::processEvents();
    UrlListView& found = *Child<UrlListView>(form, "ListView");
    const int items = found.Model().Count();

    const double before = nowMiB();
    Child<QAction>(form, "ItemFilter")->trigger();
    QApplication::processEvents();
    auto* bar = Child<FilterBar>(form, "FoundFilter");
    auto* field = Child<QLineEdit>(*bar, "FilterEdit");
    double slowest = 0;
    for (const QString key : {"w", "i", "k", "i", ".", "e", "x", "a"}) {
        const double ms = Ms([&] { field->insert(key); }, "keystroke");
        std::printf("  filter keystroke \"%s\" %8.1f ms  %d of %d shown\n",
                    qPrintable(field->text()), ms, found.model()->rowCount(), items);
        slowest = std::max(slowest, ms);
    }
    std::printf("%-26s %8.1f ms\n", "Filter keystroke (slowest)", slowest);
    memory();
    std::printf("  filter memory: %.2f bytes per item (resident growth)\n",
                (nowMiB() - before) * 1048576.0 / std::max(1, items));
    const double backspace = Ms([&] { field->backspace(); });
    std::printf("%-26s %8.1f ms\n", "Filter backspace", backspace);
    memory();

    auto* regex = Child<QCheckBox>(*bar, "FilterRegex");
    const double regexMs = Ms(
        [&] {
            const QSignalBlocker quiet(field);
            field->setText("^http://(news|shop)\\.[a-z]+\\.(de|fr)/[a-z.]+$");
            regex->setChecked(true);
        },
        "regular expression");
    std::printf("%-26s %8.1f ms  %d shown\n", "Filter regular expression", regexMs,
                found.model()->rowCount());
    memory();
    const double clearMs = Ms([&] { bar->Close(); });
    std::printf("%-26s %8.1f ms\n", "Filter cleared (Esc)", clearMs);
    memory();

    const int saved = form.Lists().Save().Count();
    const double addMs = Ms(
        [&] {
            found.setFocus();
            found.selectAll();
            emit Child<QMenu>(form, "MenuItem")->aboutToShow();
            Child<QAction>(form, "ItemSingle")->trigger();
        },
        "Ctrl+A + Add");
    std::printf("%-26s %8.1f ms  %d added\n", "Ctrl+A + Add", addMs,
                form.Lists().Save().Count() - saved);
    memory();

    const double hostsMs = Ms([&] { Child<QAction>(form, "OptHosts")->trigger(); }, "hosts panel");
    std::printf("%-26s %8.1f ms  %d hosts\n", "Hosts panel shown", hostsMs,
                Child<HostsPanel>(form, "HostsPanel")->model()->rowCount());
    memory();
    auto* panel = Child<HostsPanel>(form, "HostsPanel");
    const double pickMs = Ms(
        [&] {
            panel->selectionModel()->select(panel->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
        },
        "host picked");
    std::printf("%-26s %8.1f ms  %d shown\n", "Host picked", pickMs, found.model()->rowCount());
    memory();
    Child<QAction>(form, "OptHosts")->trigger();
    QApplication::processEvents();
    std::printf("%-26s\n", "Hosts panel hidden");
    memory();
}

} // namespace harvix::bench

#pragma once

// Answers the program's own modal boxes in window tests.

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace harvix::test {

// Runs `open`, which shows a modal box, and lets `answer` act on it once it is up. Whatever the
// answer leaves open is hidden afterwards, so a failed check cannot hang the test. True when a
// box of type Box appeared.
template <typename Box>
bool AnswerBox(const std::function<void()>& open, const std::function<void(Box&)>& answer)
{
    QObject context;
    bool seen = false;
    QTimer::singleShot(0, &context, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<Box*>(modal)) {
            seen = true;
            answer(*box);
        }
        if (modal && modal->isVisible())
            modal->hide();
    });
    open();
    return seen;
}

} // namespace harvix::test

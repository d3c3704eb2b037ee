// Reading and saving run in the background: the window's event loop keeps turning, and
// cancelling an extraction from its progress box leaves the Found list exactly as it was.
// The cancelled input is a named pipe whose writer never stops, so the extraction runs until
// the test clicks Cancel, on any machine, however fast.

#include "support/MainFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace harvix;

namespace {

// Writes address lines into a pipe until the reader goes away or Stop is called.
class EndlessWriter
{
public:
    explicit EndlessWriter(std::string path) : m_path(std::move(path))
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~EndlessWriter() { Stop(); }

    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        // A writer still waiting for a reader is released by one that opens and closes at once.
        // It must close before the join: held open, it would let the writer fill the pipe and
        // block there for good.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        m_thread.join();
    }

private:
    void Run()
    {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        std::string block;
        for (int i = 0; i < 2000; ++i)
            block += "GET / \"http://pipe.example/" + std::to_string(i) + "\" ok\n";
        while (!m_stop && ::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The longest gap between the ticks of a 10 ms timer on the window's thread while `running`
// holds: how long the window stopped answering.
template <typename Running> qint64 LongestStall(Running running)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticker.start();
    while (running())
        QTest::qWait(5);
    return std::max(longest, clock.elapsed() - last);
}

} // namespace

class TestExtractCancel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        std::signal(SIGPIPE, SIG_IGN); // the writer learns of the cancel from EPIPE
    }

    void cancelLeavesTheFoundListAsItWas()
    {
        MainFixture f;
        MainWindow& form =
            f.Open({f.Write("first.log", "http://kept.example/a\nhttp://kept.example/b\n")});
        form.show();
        const QStringList captions = MainFixture::Captions(form.Lists().Found());
        const QStringList urls = MainFixture::SubItems(form.Lists().Found());
        QCOMPARE(urls.size(), 2);

        const QString fifo = f.Path("endless.log");
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        EndlessWriter writer(fifo.toStdString());

        // Clicks Cancel once the progress box shows; the extraction hands the event loop a
        // turn now and then, so this timer runs while it reads.
        bool clicked = false;
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, &form, [&] {
            auto* box = form.findChild<QProgressDialog*>();
            if (clicked || box == nullptr || !box->isVisible())
                return;
            auto* cancel = box->findChild<QPushButton*>();
            QVERIFY(cancel != nullptr);
            QCOMPARE(cancel->text(), QString("Cancel"));
            clicked = true;
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        clicker.start(20);

        QVERIFY(!f.Read(form, fifo));
        clicker.stop();
        writer.Stop();

        QVERIFY(clicked);
        QCOMPARE(MainFixture::Captions(form.Lists().Found()), captions);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), urls);
        QCOMPARE(form.Lists().ItemCounter(), 3);
        QVERIFY(f.log.errors.isEmpty());
        QVERIFY(form.findChild<QProgressDialog*>() == nullptr); // the box is gone
    }
};

QTEST_MAIN(TestExtractCancel)
#include "tst_extractcancel.moc"

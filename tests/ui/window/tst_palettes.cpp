// The window under a light and a dark palette (Fusion, as a desktop theme would hand it over):
// every text it draws stays readable on what it is drawn on. Read off the rendered window, so a
// colour fixed in code anywhere on the way shows up. With HARVIX_SCREENSHOTS set to a folder,
// the pictures are kept there to be looked at.

#include "support/MainFixture.h"
#include "ui/lists/HostsPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>
#include <cmath>
#include <map>

using namespace harvix;

namespace {

QPalette DarkPalette()
{
    QPalette dark;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::Light, QColor(70, 70, 74));
    dark.setColor(QPalette::Midlight, QColor(60, 60, 64));
    dark.setColor(QPalette::Mid, QColor(40, 40, 42));
    dark.setColor(QPalette::Dark, QColor(20, 20, 22));
    dark.setColor(QPalette::Shadow, Qt::black);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return dark;
}

double Luminance(QColor colour)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double Contrast(QColor a, QColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a piece of the picture shows: its commonest colour (the ground) and the colour that
// stands out from it most (the text's).
struct Ink
{
    QColor ground;
    QColor text;
    double contrast = 0;
};

Ink InkOf(const QImage& picture, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    }
    Ink ink;
    int most = 0;
    for (const auto& [rgb, count] : counts) {
        if (count > most) {
            most = count;
            ink.ground = QColor(rgb);
        }
    }
    for (const auto& [rgb, count] : counts) {
        const double contrast = Contrast(QColor(rgb), ink.ground);
        if (contrast > ink.contrast) {
            ink.contrast = contrast;
            ink.text = QColor(rgb);
        }
    }
    return ink;
}

QRect InWindow(const QWidget& window, const QWidget& widget, QRect rect)
{
    return QRect(widget.mapTo(&window, rect.topLeft()), rect.size()) &
           QRect(QPoint(0, 0), window.size() * window.devicePixelRatio());
}

} // namespace

class TestPalettes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_standard = QApplication::palette(); // the desktop theme's, where there is one
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    void cleanup() { QApplication::setPalette(m_standard); }

    void everyTextIsReadable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << "light" << false;
        QTest::newRow("dark") << "dark" << true;
        // On a real display with a desktop theme (QT_QPA_PLATFORMTHEME), its own palette,
        // which the run says is dark (HARVIX_THEME_IS_DARK).
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
            QTest::newRow("desktop theme")
                << "theme" << qEnvironmentVariableIsSet("HARVIX_THEME_IS_DARK");
    }

    void everyTextIsReadable()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        if (name == "theme")
            QApplication::setPalette(m_standard);
        else
            QApplication::setPalette(dark ? DarkPalette()
                                          : QApplication::style()->standardPalette());
        const QPalette palette = QApplication::palette();

        MainFixture f;
        const QString log = f.Write("access.log", "http://alpha.example/a\n"
                                                  "http://alpha.example/a\n"
                                                  "http://beta.example/b\n"
                                                  "http://gamma.example/c\n");
        MainWindow& form = f.Open({log});
        Child<QAction>(form, "OptCountOrigin")->trigger();
        Child<QAction>(form, "OptHosts")->trigger();
        form.resize(900, 420);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // A host picked in the panel (its row in the theme's own highlight) filters the list (the
        // status bar counts what is shown); the filter field holds an expression that is not valid.
        auto* hosts = Child<HostsPanel>(form, "HostsPanel");
        hosts->selectRow(0);
        Child<QAction>(form, "ItemFilter")->trigger();
        auto* field = Child<QLineEdit>(form, "FilterEdit");
        Child<QCheckBox>(form, "FilterRegex")->setChecked(true);
        QTest::keyClicks(field, "(alpha"); // invalid from its first key on
        QVERIFY(field->palette().color(QPalette::Base) != palette.color(QPalette::Base));
        QTest::qWait(50);

        const QImage picture = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const QString folder = qEnvironmentVariable("HARVIX_SCREENSHOTS"); !folder.isEmpty())
            QVERIFY(
                picture.save(QDir(folder).filePath(QStringLiteral("palette-%1.png").arg(name))));

        auto* view = Child<UrlListView>(form, "ListView");
        QVERIFY(view->model()->rowCount() > 0);
        const auto cell = [&](QAbstractItemView* list, int row, int column) {
            return InWindow(form, *list->viewport(),
                            list->visualRect(list->model()->index(row, column)));
        };
        const auto* statusBar = Child<StatusBar>(form, "StatusBar");
        QList<std::pair<QString, QRect>> areas = {
            {"the invalid filter", InWindow(form, *field, field->rect())},
            {"a URL", cell(view, 0, 1)},
            {"the Count column", cell(view, 0, 2)},
            {"the Count header",
             InWindow(form, *view->header(),
                      QRect(view->header()->sectionViewportPosition(2), 0,
                            view->header()->sectionSize(2), view->header()->height()))},
            {"a host", cell(hosts, 1, 0)},
            {"a host's count", cell(hosts, 1, 1)},
            {"the regular expression box", InWindow(form, *Child<QCheckBox>(form, "FilterRegex"),
                                                    Child<QCheckBox>(form, "FilterRegex")->rect())},
        };
        for (const QLabel* panel : statusBar->findChildren<QLabel*>()) {
            if (panel->isVisible() && !panel->text().isEmpty())
                areas << std::pair{"the status bar's \"" + panel->text() + "\"",
                                   InWindow(form, *panel, panel->rect())};
        }
        QVERIFY(areas.size() >= 10); // the format, the Save list's count, the filter's count
        for (const auto& [what, area] : areas) {
            QVERIFY2(!area.isEmpty(), qPrintable(what));
            const Ink ink = InkOf(picture, area);
            // Text that is not thin at this size has at least this contrast (WCAG's AA level).
            QVERIFY2(ink.contrast >= 4.5,
                     qPrintable(QStringLiteral("%1: %2 on %3, contrast %4")
                                    .arg(what, ink.text.name(), ink.ground.name())
                                    .arg(ink.contrast, 0, 'f', 1)));
            // Drawn on the theme's side: dark text on a light ground, or the other way round.
            QVERIFY2((Luminance(ink.ground) < 0.2) == dark, qPrintable(what));
        }
    }

private:
    QPalette m_standard;
};

QTEST_MAIN(TestPalettes)
#include "tst_palettes.moc"

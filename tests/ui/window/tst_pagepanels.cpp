// The panels' fields grow with the window, the buttons after them moving along; a window made
// narrow stops where nothing of a panel would be hidden.

#include "support/MainFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace harvix;

class TestPagePanels : public QObject
{
    Q_OBJECT

    static void ShowPage(MainWindow& form, const char* page)
    {
        auto* pages = Child<QTabWidget>(form, "PageControl");
        pages->setCurrentWidget(Child<QWidget>(form, page));
    }

private slots:
    void fieldsGrowWithTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("extra"); // how much wider the fields are than designed
        QTest::newRow("design width") << 602 << 0;
        QTest::newRow("wider") << 902 << 300;
    }

    void fieldsGrowWithTheWindow()
    {
        QFETCH(int, width);
        QFETCH(int, extra);
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(width, 450);
        for (const char* page : {"TabFL", "TabSL"}) {
            ShowPage(form, page);
            QCoreApplication::processEvents();
            const bool found = QByteArray(page) == "TabFL";
            QCOMPARE(Child<QLineEdit>(form, found ? "Edit1" : "Edit2")->geometry(),
                     QRect(80, 11, 300 + extra, 20));
            // The panel keeps its height; the list takes the rest of the page.
            const QWidget* view = Child<QWidget>(form, found ? "ListView" : "SaveListView");
            QCOMPARE(view->y(), 49);
            QCOMPARE(view->y() + view->height(), view->parentWidget()->height());
            QCOMPARE(Child<QPushButton>(form, found ? "Button1" : "Button2")->geometry(),
                     QRect(390 + extra, 9, 75, 25));
            if (!found)
                QCOMPARE(Child<QPushButton>(form, "SaveBtn")->geometry(),
                         QRect(475 + extra, 9, 75, 25));
        }
    }

    // Narrower than the design, the field gives up room down to a least width; the window
    // goes no narrower than that, so every button stays whole inside its panel.
    void narrowWindowHidesNothing()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(500, 450);
        QCoreApplication::processEvents();
        QCOMPARE(form.width(), 500);
        QCOMPARE(Child<QLineEdit>(form, "Edit1")->width(), 300 - 102);
        form.resize(200, 450);
        QCoreApplication::processEvents();
        QVERIFY(form.width() > 200);
        QCOMPARE(form.width(), form.minimumSizeHint().width());
        for (const char* page : {"TabFL", "TabSL"}) {
            ShowPage(form, page);
            QCoreApplication::processEvents();
            const bool found = QByteArray(page) == "TabFL";
            const auto* field = Child<QLineEdit>(form, found ? "Edit1" : "Edit2");
            QCOMPARE(field->width(), 120);
            const QWidget* panel = field->parentWidget();
            QVERIFY(panel->isVisible());
            for (const char* name : {"Edit1", "Button1", "Edit2", "Button2", "SaveBtn"}) {
                const auto* widget = Child<QWidget>(form, name);
                if (widget->parentWidget() == panel)
                    QVERIFY2(panel->rect().contains(widget->geometry()), name);
            }
            // and the panel itself inside the window
            QVERIFY(form.rect().contains(QRect(panel->mapTo(&form, QPoint()), panel->size())));
        }
    }
};

QTEST_MAIN(TestPagePanels)
#include "tst_pagepanels.moc"

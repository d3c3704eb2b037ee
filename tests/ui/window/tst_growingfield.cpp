// The panels' fields grow with the window, the buttons after them moving along.

#include "support/MainFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace harvix;

// Resizes a shown window and compares the exact geometry of the field and buttons on both pages
// with the designed one. The data rows give a window width and the resulting change in field
// width; the field's left edge stays put while the buttons shift by that same change.
class TestGrowingField : public QObject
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
        // Following the window down would change the field by 300 - 602 = -302, to less than
        // nothing. It stops at 120 wide instead, a change of -180, which puts the first button at
        // 390 - 180 = 210.
        QTest::newRow("narrow: the field keeps a least width") << 300 << 120 - 300;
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
            QCOMPARE(Child<QPushButton>(form, found ? "Button1" : "Button2")->geometry(),
                     QRect(390 + extra, 9, 75, 25));
            if (!found)
                QCOMPARE(Child<QPushButton>(form, "SaveBtn")->geometry(),
                         QRect(475 + extra, 9, 75, 25));
        }
    }
};

QTEST_MAIN(TestGrowingField)
#include "tst_growingfield.moc"

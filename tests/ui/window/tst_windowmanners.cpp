// What users of any desktop program expect beside the window's own menus: standard keys, fields
// that grow with the window, and names for screen readers.

#include "support/MainFixture.h"
#include "ui/output/FolderBox.h"
#include "ui/propertybox/PropertyBox.h"
#include "ui/window/AboutBox.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

using namespace harvix;

// Marks every text it is asked to translate: a text shown without the mark did not go
// through tr().
class MarkingTranslator : public QTranslator
{
public:
    static constexpr QChar kMark = QChar(0x00bb);

    // A QTranslator with no file loaded counts as empty, and installTranslator() then returns
    // false and sends no LanguageChange event. This one loads nothing, so it must say otherwise.
    bool isEmpty() const override { return false; }
    // Context, disambiguation and plural number are ignored, so a lookup never misses: "Exit"
    // becomes the mark followed by "Exit".
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return kMark + QString::fromUtf8(source);
    }
};

// The texts a user reads on `top` and its widgets (not inside the dialogs it owns), with where
// each was found.
QList<QPair<QString, QString>> ShownTexts(QWidget& top)
{
    QList<QPair<QString, QString>> texts;
    // findChildren() searches the whole tree, so it also returns what sits inside owned dialogs.
    // This walks up the parents and rejects an object once it meets a QDialog other than `top`;
    // the exception lets `top` be a dialog itself. The walk goes on past `top` to the root, so a
    // `top` parented to another QDialog would lose all its objects.
    const auto ownedByTop = [&](const QObject* object) {
        for (; object; object = object->parent()) {
            if (object != &top && qobject_cast<const QDialog*>(object))
                return false;
        }
        return true;
    };
    // Widgets without text are dropped here, since an empty string could never start with the
    // mark.
    const auto add = [&](const QString& where, const QString& text) {
        if (!text.isEmpty())
            texts << qMakePair(where, text);
    };
    add("title", top.windowTitle());
    for (const QAction* action : top.findChildren<QAction*>()) {
        if (ownedByTop(action) && !action->isSeparator())
            add(action->objectName(), action->text());
    }
    for (const QLabel* label : top.findChildren<QLabel*>()) {
        if (ownedByTop(label))
            add(label->objectName(), label->text());
    }
    for (const QAbstractButton* button : top.findChildren<QAbstractButton*>()) {
        if (ownedByTop(button))
            add(button->objectName(), button->text());
    }
    // Captions belong to the tab widget and not to its pages, so they have to be read by index.
    for (const QTabWidget* tabs : top.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            add(tabs->objectName(), tabs->tabText(i));
    }
    // A tree or table view's header is an item view too and shares its model, so column titles can
    // appear twice in the result; that only repeats a check.
    for (const QAbstractItemView* view : top.findChildren<QAbstractItemView*>()) {
        if (!ownedByTop(view) || !view->model())
            continue;
        for (int column = 0; column < view->model()->columnCount(); ++column)
            add(view->objectName(), view->model()->headerData(column, Qt::Horizontal).toString());
    }
    // ownedByTop would reject these, as a QFileDialog is itself a QDialog. Only its title and name
    // filters are taken, not the widgets inside it.
    for (const QFileDialog* dialog : top.findChildren<QFileDialog*>()) {
        add(dialog->objectName(), dialog->windowTitle());
        for (const QString& filter : dialog->nameFilters())
            add(dialog->objectName(), filter);
    }
    return texts;
}

class TestWindowManners : public QObject
{
    Q_OBJECT

    // A shown, active window with three addresses in the Found list and all three in the Save
    // list, in the ShortCutFile style (captions "URL n", the address beside them).
    static MainWindow& Filled(MainFixture& f)
    {
        const QString log = f.Write("a.log", "http://a/\nhttp://b/\nhttp://c/\n");
        MainWindow& form = f.Open({log});
        form.show();
        form.activateWindow();
        // QVERIFY can't be used here: on failure it returns without a value, and this function
        // returns a reference. The wait matters because key shortcuts work only in the active
        // window.
        if (!QTest::qWaitForWindowActive(&form))
            qFatal("the window did not become active");
        Choose(form, "ItemAll");
        return form;
    }

    // Call this before setFocus() on a widget of the page, since a widget on a hidden page does
    // not get the focus.
    static void ShowPage(MainWindow& form, const char* page)
    {
        auto* pages = Child<QTabWidget>(form, "PageControl");
        pages->setCurrentWidget(Child<QWidget>(form, page));
    }

private slots:
    void ctrlQExitsAndF1OpensTheGuide()
    {
        MainFixture f;
        MainWindow& form = Filled(f);
        // F1 goes first because Ctrl+Q hides the window.
        QTest::keyClick(&form, Qt::Key_F1);
        QCOMPARE(f.log.opened.size(), 1);
        QVERIFY(f.log.opened.at(0).toLocalFile().endsWith("/help.html"));
        QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!form.isVisible());
        QVERIFY(QFile::exists(f.Path("HX.ini"))); // closed the designed way, settings written
    }

    void deleteRemovesFromTheSaveListOnly_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("saved");
        const QStringList all{"http://a/", "http://b/", "http://c/"};
        QTest::newRow("Save list")
            << "TabSL"
            << "SaveListView" << all << QStringList{"http://a/", "http://c/"};
        // With the focus in the Found list the same key must change neither list.
        QTest::newRow("Found list") << "TabFL"
                                    << "ListView" << all << all;
    }

    void deleteRemovesFromTheSaveListOnly()
    {
        QFETCH(QString, page);
        QFETCH(QString, list);
        QFETCH(QStringList, found);
        QFETCH(QStringList, saved);
        MainFixture f;
        MainWindow& form = Filled(f);
        // The bytes from toLatin1() live until the end of this statement, long enough for the
        // call; don't keep the pointer beyond it.
        ShowPage(form, page.toLatin1());
        auto* view = Child<UrlListView>(form, list);
        view->SelectRow(1);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(MainFixture::SubItems(form.Lists().Found()), found);
        QCOMPARE(MainFixture::SubItems(form.Lists().Save()), saved);
        // Delete in the Found list must also pass without an error message.
        QVERIFY(f.log.errors.isEmpty());
    }

    void ctrlCCopiesTheAddressNotTheCaption_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("list");
        QTest::newRow("Found list") << "TabFL"
                                    << "ListView";
        QTest::newRow("Save list") << "TabSL"
                                   << "SaveListView";
    }

    void ctrlCCopiesTheAddressNotTheCaption()
    {
        QFETCH(QString, page);
        QFETCH(QString, list);
        MainFixture f;
        MainWindow& form = Filled(f);
        ShowPage(form, page.toLatin1());
        auto* view = Child<UrlListView>(form, list);
        view->SelectRow(1);
        view->setFocus();
        QGuiApplication::clipboard()->setText("before");
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://b/"));
        // Without a selection the clipboard keeps what it had.
        view->selectionModel()->clearSelection();
        // Clearing the selection leaves the current index on row 1; it is reset too, so that
        // neither points to an address.
        view->setCurrentIndex({});
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://b/"));
        // A field keeps its own copy.
        auto* edit = Child<QLineEdit>(form, page == "TabFL" ? "Edit1" : "Edit2");
        edit->setText("typed");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("typed"));
    }

    void fieldsGrowWithTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("extra"); // how much wider the fields are than designed
        QTest::newRow("design width") << 602 << 0;
        QTest::newRow("wider") << 902 << 300;
        // The field stops at 120, so extra is 120 - 300 = -180 and the button moves to 390 - 180 =
        // 210. Following the window all the way, 302 below the design width, would give a field of
        // 300 - 302 = -2.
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
            // Lets pending resize and layout events reach the page just shown before its geometry
            // is read.
            QCoreApplication::processEvents();
            const bool found = QByteArray(page) == "TabFL";
            // Only the field's width and the buttons' x change. At width 902 the field is 600 wide
            // and ends at 680, and the button starts at 690, keeping the designed gap of 10.
            QCOMPARE(Child<QLineEdit>(form, found ? "Edit1" : "Edit2")->geometry(),
                     QRect(80, 11, 300 + extra, 20));
            QCOMPARE(Child<QPushButton>(form, found ? "Button1" : "Button2")->geometry(),
                     QRect(390 + extra, 9, 75, 25));
            // SaveBtn is looked at on the Save page only, 10 to the right of Button2: 390 + 75 +
            // 10 = 475.
            if (!found)
                QCOMPARE(Child<QPushButton>(form, "SaveBtn")->geometry(),
                         QRect(475 + extra, 9, 75, 25));
        }
    }

    // Translatable: every text of the window and its boxes comes through tr(). The program's
    // name is no text to translate.
    void everyTextCanBeTranslated()
    {
        MarkingTranslator translator;
        // Must come before the windows are built, because tr() looks a text up at the moment it is
        // called.
        QCoreApplication::installTranslator(&translator);
        // A failing QVERIFY returns early; the guard still removes the translator, so later tests
        // see unmarked texts.
        const auto removeTranslator =
            qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        MainFixture f;
        MainWindow& form = f.Open({f.Write("a.log", "http://a/\n")});
        form.show();
        AboutBox about(&form);
        // The caption and address are data and carry no mark. ShownTexts reads no QLineEdit, so
        // values in fields are not checked.
        PropertyBox property(&form, PropertyMode::NameAndUrl, "URL 1", "http://a/");
        FolderBox folders(&form, f.IniPath(), f.dir.path(), f.dialogs);
        for (QWidget* top : QList<QWidget*>{&form, &about, &property, &folders}) {
            const QList<QPair<QString, QString>> texts = ShownTexts(*top);
            // Without this, a search that found nothing would pass the loop below.
            QVERIFY(texts.size() > 3);
            for (const auto& [where, text] : texts) {
                // Only a text that is exactly the name is let through; a longer one containing it
                // still needs the mark.
                if (text == "Harvix")
                    continue;
                QVERIFY2(text.startsWith(MarkingTranslator::kMark),
                         qPrintable(top->objectName() + " " + where + ": " + text));
            }
        }
    }

    // Every field and list is named for a screen reader, by a label linked to it or by itself.
    void fieldsAndListsHaveNames()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        // The window's own, not those inside the dialogs it owns; a list's header is part of it.
        QList<QWidget*> widgets;
        for (QLineEdit* edit : form.findChildren<QLineEdit*>()) {
            // window() gives the nearest enclosing window, so a field inside a dialog yields that
            // dialog and is left out.
            if (edit->window() == &form)
                widgets << edit;
        }
        for (QAbstractItemView* view : form.findChildren<QAbstractItemView*>()) {
            if (view->window() == &form && !qobject_cast<QHeaderView*>(view))
                widgets << view;
        }
        // Shows that the search found real fields, as an empty list would pass the loop.
        QVERIFY(widgets.contains(Child<QLineEdit>(form, "Edit1")));
        for (QWidget* widget : widgets) {
            bool labelled = false;
            for (const QLabel* label : form.findChildren<QLabel*>())
                labelled = labelled || label->buddy() == widget;
            QVERIFY2(labelled || !widget->accessibleName().isEmpty(),
                     widget->metaObject()->className());
        }
        // The loop accepts any label or an accessible name; these two lines pin which label
        // belongs to which field.
        QCOMPARE(Child<QLabel>(form, "Label1")->buddy(), Child<QLineEdit>(form, "Edit1"));
        QCOMPARE(Child<QLabel>(form, "Label2")->buddy(), Child<QLineEdit>(form, "Edit2"));
    }
};

// Supplies main() with an application object, which widgets need. The moc file is included after
// it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWindowManners)
#include "tst_windowmanners.moc"

// The window in the user's language, as the program loads it from the locale (run by CTest
// under LANG=de_DE.UTF-8, ja_JP.UTF-8, en_US.UTF-8 and fr_FR.UTF-8): German and Japanese
// captions by object name, Qt's own standard buttons to match, every text shown found in the
// translation, and with English or a language Harvix has no translation for, the texts as
// written.

#include "support/MainFixture.h"
#include "ui/lists/HostsPanel.h"
#include "ui/output/FolderBox.h"
#include "ui/propertybox/PropertyBox.h"
#include "ui/window/AboutBox.h"
#include "ui/window/AppMain.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

using namespace harvix;

namespace {

// The language the run was started in, as the program reads it: "de", "ja", or "" for one it
// has no translation of.
QString Language()
{
    const QString name = QLocale().name().left(2);
    return name == "de" || name == "ja" ? name : QString();
}

// Asks `inner` first and notes what it had no translation for; Qt's own texts (contexts
// "QFileDialog", "QPlatformTheme" ...) are Qt's translation's business.
class MissRecorder : public QTranslator
{
public:
    explicit MissRecorder(const QTranslator& inner) : m_inner(inner) {}

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override
    {
        const QString found = m_inner.translate(context, source, disambiguation, n);
        // An empty text (a format without a file filter) has nothing to translate.
        if (found.isEmpty() && context && context[0] != 'Q' && source && source[0] != '\0')
            misses << QStringLiteral("%1: \"%2\"")
                          .arg(QLatin1String(context), QString::fromUtf8(source));
        return found;
    }

    mutable QStringList misses;

private:
    const QTranslator& m_inner;
};

QString Text(QObject& top, const QString& name)
{
    if (auto* action = top.findChild<QAction*>(name))
        return action->text();
    if (auto* menu = top.findChild<QMenu*>(name))
        return menu->title();
    if (auto* button = top.findChild<QAbstractButton*>(name))
        return button->text();
    if (auto* label = top.findChild<QLabel*>(name))
        return label->text();
    return QStringLiteral("<no %1>").arg(name);
}

} // namespace

class TestTranslated : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qInfo("locale %s, language \"%s\"", qPrintable(QLocale().name()), qPrintable(Language()));
        InstallTranslations();
    }

    void captionsByObjectName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("japanese");
        QTest::newRow("File menu") << "MenuFile"
                                   << "&File"
                                   << "&Datei"
                                   << "ファイル(&F)";
        QTest::newRow("File > Open") << "FileOpen"
                                     << "&Open..."
                                     << "Ö&ffnen..."
                                     << "開く(&O)...";
        QTest::newRow("Item > Add All") << "ItemAll"
                                        << "Add Al&l"
                                        << "&Alle hinzufügen"
                                        << "すべて追加(&L)";
        QTest::newRow("a format") << "opsText"
                                  << "&TextFile"
                                  << "&Textdatei"
                                  << "テキストファイル(&T)";
        QTest::newRow("Browse") << "Button1"
                                << "&Browse..."
                                << "&Durchsuchen..."
                                << "参照(&B)...";
        QTest::newRow("Input File") << "Label1"
                                    << "Input File"
                                    << "Eingabedatei"
                                    << "入力ファイル";
        QTest::newRow("Save") << "SaveBtn"
                              << "Save"
                              << "Speichern"
                              << "保存";
    }

    void captionsByObjectName()
    {
        QFETCH(QString, name);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QFETCH(QString, japanese);
        MainFixture f;
        MainWindow& form = f.Open();
        const QString language = Language();
        QCOMPARE(Text(form, name), language == "de"   ? german
                                   : language == "ja" ? japanese
                                                      : english);
    }

    // The pages, the status bar and the boxes, and Qt's own buttons in the same language.
    void pagesStatusBarAndBoxes()
    {
        MainFixture f;
        MainWindow& form = f.Open();
        form.show();
        const QString language = Language();
        const auto pick = [&](const char* english, const char* german, const char* japanese) {
            return QString::fromUtf8(language == "de"   ? german
                                     : language == "ja" ? japanese
                                                        : english);
        };
        auto* pages = Child<QTabWidget>(form, "PageControl");
        QCOMPARE(pages->tabText(0), pick("Found List", "Fundliste", "検出リスト"));
        QCOMPARE(pages->tabText(1), pick("Save List", "Speicherliste", "保存リスト"));
        auto* statusBar = Child<StatusBar>(form, "StatusBar");
        QCOMPARE(statusBar->PanelText(0),
                 pick("ShortCutFile", "Internetverknüpfungen", "ショートカットファイル"));
        QCOMPARE(statusBar->PanelText(1), pick(" \"No Item\"", " „Kein Eintrag“", " \"項目なし\""));
        auto* view = Child<UrlListView>(form, "ListView");
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(),
                 pick("Found URL", "Gefundene URL", "検出 URL"));

        PropertyBox property(&form, PropertyMode::NameAndUrl, "URL 1", "http://a/");
        QCOMPARE(property.windowTitle(), pick("PropertyBox", "Eigenschaften", "プロパティ"));
        QCOMPARE(Text(property, "CancelBtn"), pick("Cancel", "Abbrechen", "キャンセル"));
        AboutBox about(&form);
        QCOMPARE(about.windowTitle(), pick("About", "Über", "バージョン情報"));

        // Qt's own words, as its standard dialogs and buttons show them.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 pick("Cancel", "Abbrechen", "キャンセル"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"),
                 pick("Look in:", "Suchen in:", "アドレス:"));
    }

    // Each text the window, its menus, pages, columns, panels and boxes show has a translation:
    // none is missing for lack of a mark that lupdate sees.
    void everyShownTextIsTranslated()
    {
        const QString language = Language();
        if (language.isEmpty())
            QSKIP("English texts, nothing to look up");
        QTranslator ours;
        QVERIFY(ours.load(QStringLiteral(":/i18n/harvix_%1.qm").arg(language)));
        MissRecorder recorder(ours);
        QCoreApplication::installTranslator(&recorder);
        const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&recorder); });

        MainFixture f;
        MainWindow& form = f.Open({f.Write("a.log", "http://a.example/1\nhttp://b.example/2\n")});
        form.show();
        for (const char* menu : {"MenuFile", "MenuItem", "N3", "Help1", "PopupMenu"})
            OpenMenu(form, menu);
        Child<QAction>(form, "OptCountOrigin")->trigger();
        Child<QAction>(form, "OptHosts")->trigger();
        Child<QAction>(form, "ItemFilter")->trigger();
        Child<UrlListView>(form, "ListView")->SelectRow(0);
        Choose(form, "ItemAll");
        Child<QTabWidget>(form, "PageControl")->setCurrentIndex(1);
        OpenMenu(form, "MenuItem");
        Child<QAction>(form, "ItemFilter")->trigger();
        for (const OutputFormat* format : OutputFormats()) {
            Child<QAction>(form, QString::fromUtf8(format->MenuObjectName().data(),
                                                   qsizetype(format->MenuObjectName().size())))
                ->trigger();
        }
        {
            AboutBox about(&form);
            PropertyBox property(&form, PropertyMode::NameAndUrl, "URL 1", "http://a/");
            property.ShowTally("2", "a.log, line 1");
            FolderBox folders(&form, f.IniPath(), f.dir.path(), f.dialogs);
        }
        QVERIFY2(recorder.misses.isEmpty(), qPrintable(recorder.misses.join('\n')));
    }
};

QTEST_MAIN(TestTranslated)
#include "tst_translated.moc"

// SPDX-License-Identifier: BSD-3-Clause
#include "HostTranslations.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <optional>

using namespace quilo;

namespace {

using testsupport::MessageBoxDriver;
using testsupport::ShownBox;

// The question the panel asks before it deletes the scheme "abc".
ShownBox DeleteQuestionBox()
{
    // The locals die in reverse order: the driver first, then the panel, then the document the
    // panel was given, and the store last. Keep this order when adding a helper.
    testsupport::ScopedStore store;
    store.AddScheme(QStringLiteral("abc"));
    testsupport::OpenUiDocument doc;
    auto pPanel = testsupport::MakeShownPanel(&doc);
    // The driver stands ready before OnDeleteScheme is called, because a question asked inside
    // that call has to be answered before the call can return.
    MessageBoxDriver driver({QMessageBox::No});
    pPanel->OnDeleteScheme();
    // value(0) gives a default-constructed ShownBox when no box was recorded, so a panel that asks
    // nothing fails the callers' text comparisons instead of reading past the end of the list.
    return driver.boxes.value(0);
}

// The English translation of the module, installed for one test.
class ScopedModuleEnglish
{
public:
    ScopedModuleEnglish()
    {
        // A failed load is kept in loaded for the test to check. A QVERIFY in here would merely
        // leave the constructor, and the test would run on untranslated.
        loaded =
            m_translator.load(QStringLiteral("RoamWidgetUI_en"), roamhost::TranslationsDirectory());
        // There is no matching removal in a destructor: a QTranslator takes itself off the
        // application when it is destroyed.
        if (loaded)
            QCoreApplication::installTranslator(&m_translator);
    }
    bool loaded = false;

private:
    // Installing does not give the translator a parent, so cleanup(), which deletes the
    // application's QTranslator children, never gets hold of this member.
    QTranslator m_translator;
};

} // namespace

// Every test runs in one process with one application, and installed translators act on all of it.
// A test therefore installs its language first and creates windows afterwards, and cleanup() takes
// the host's translators away before the next run.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void moduleBoxIsExactlyChineseWithoutTranslation();
    void englishTranslationTurnsModuleBoxEnglish_data();
    void englishTranslationTurnsModuleBoxEnglish();
    void englishTranslationTurnsDockTitleEnglish();

    void languageNamesAreEnOrZh_data();
    void languageNamesAreEnOrZh();
    void languageArgumentIsFoundBeforeParsing_data();
    void languageArgumentIsFoundBeforeParsing();
    void localeChoosesLanguage_data();
    void localeChoosesLanguage();

    void langZhGivesChineseStandardButtonsAndHostTexts();
    void unknownLanguageIsRefused();
};

void TestTranslations::cleanup()
{
    // The host's translators belong to the application; one test's must not reach the next.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
    // Checked here because the test's local panels and windows have gone out of scope by the time
    // Qt Test calls cleanup().
    VERIFY_NO_WINDOW_LEFT();
}

// The texts in the source are Chinese, and without a translator Qt returns the source text
// unchanged. A translator left over from an earlier test would break this one.
void TestTranslations::moduleBoxIsExactlyChineseWithoutTranslation()
{
    const ShownBox box = DeleteQuestionBox();
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.text, QStringLiteral("是否删除\"abc\""));
}

void TestTranslations::englishTranslationTurnsModuleBoxEnglish_data()
{
    QTest::addColumn<bool>("throughHost"); // --lang en, else the module's .qm alone
    QTest::newRow("the module's translation") << false;
    QTest::newRow("the host's --lang en") << true;
}

void TestTranslations::englishTranslationTurnsModuleBoxEnglish()
{
    QFETCH(bool, throughHost);
    // The optional stays empty in the host's row, so the English there comes from SetUpLanguage
    // alone. In the other row it keeps the translator installed until the test returns.
    std::optional<ScopedModuleEnglish> english;
    if (throughHost) {
        QVERIFY(roamhost::SetUpLanguage({"RoamHost", "--lang=en"}));
    } else {
        english.emplace();
        QVERIFY(english->loaded);
    }
    const ShownBox box = DeleteQuestionBox();
    QCOMPARE(box.title, QStringLiteral("Note"));
    QCOMPARE(box.text, QStringLiteral("Delete \"abc\"?"));
    // The ampersand marks the shortcut letter and belongs to the button's text. In the row without
    // the host no translation of Qt's own is installed, and Qt's built-in English shows.
    QVERIFY2(box.buttonTexts.contains(QStringLiteral("&No")),
             qPrintable(box.buttonTexts.join(QLatin1Char(' '))));
}

void TestTranslations::englishTranslationTurnsDockTitleEnglish()
{
    // Installed before the panel is made, since a title already fetched as text does not change
    // when a translator arrives later.
    ScopedModuleEnglish english;
    QVERIFY(english.loaded);
    testsupport::ScopedStore store;
    testsupport::ScopedHostWindow host;
    testsupport::OpenUiDocument doc;
    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&doc));
    auto *pDock = host.Window().findChild<QDockWidget *>();
    QVERIFY(pDock);
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Viewpoint Roaming Panel"));
}

void TestTranslations::languageNamesAreEnOrZh_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("language"); // -1: none
    QTest::newRow("zh is Chinese") << QStringLiteral("zh") << int(roamhost::Language::Chinese);
    QTest::newRow("en is English") << QStringLiteral("en") << int(roamhost::Language::English);
    QTest::newRow("a locale name is none") << QStringLiteral("zh_CN") << -1;
    QTest::newRow("upper case is none") << QStringLiteral("EN") << -1;
    QTest::newRow("empty is none") << QString() << -1;
}

void TestTranslations::languageNamesAreEnOrZh()
{
    QFETCH(QString, name);
    QFETCH(int, language);
    const std::optional<roamhost::Language> found = roamhost::LanguageFromName(name);
    // An empty optional becomes -1, so refused names share the int column with accepted ones:
    // "zh_CN" yields no language, and -1 is compared with -1.
    QCOMPARE(found ? int(*found) : -1, language);
}

void TestTranslations::languageArgumentIsFoundBeforeParsing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("value");
    // The table turns a plain literal such as "zh" into a QString, which is what the column is
    // declared to hold.
    QTest::newRow("separate value") << QStringList{"RoamHost", "--lang", "zh"} << "zh";
    QTest::newRow("joined value") << QStringList{"RoamHost", "--lang=en", "a.json"} << "en";
    QTest::newRow("after other options")
        << QStringList{"RoamHost", "--time", "3", "--lang", "en"} << "en";
    // A null and an empty QString compare equal, so these rows do not tell an absent option from
    // one with an empty value.
    QTest::newRow("no option") << QStringList{"RoamHost", "a.json"} << QString();
    QTest::newRow("missing value") << QStringList{"RoamHost", "--lang"} << QString();
    QTest::newRow("a file after --") << QStringList{"RoamHost", "--", "--lang=en"} << QString();
    // The search has to begin at the second entry, because the first is the program's name even if
    // it looks like an option.
    QTest::newRow("the program name is no option") << QStringList{"--lang=en"} << QString();
}

void TestTranslations::languageArgumentIsFoundBeforeParsing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, value);
    QCOMPARE(roamhost::LanguageArgument(arguments), value);
}

void TestTranslations::localeChoosesLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("language");
    QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China)
                           << int(roamhost::Language::Chinese);
    QTest::newRow("zh_TW") << QLocale(QLocale::Chinese, QLocale::Taiwan)
                           << int(roamhost::Language::Chinese);
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                           << int(roamhost::Language::English);
    // One language for the whole window: English where we ship none of the system's.
    QTest::newRow("de_DE is English")
        << QLocale(QLocale::German, QLocale::Germany) << int(roamhost::Language::English);
    // The language of the C locale is QLocale::C, not English, so this row goes through the
    // fallback just as German does.
    QTest::newRow("C is English") << QLocale::c() << int(roamhost::Language::English);
}

void TestTranslations::localeChoosesLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(int, language);
    const std::optional<roamhost::Language> found = roamhost::LanguageOfLocale(locale);
    QCOMPARE(found ? int(*found) : -1, language);
}

void TestTranslations::langZhGivesChineseStandardButtonsAndHostTexts()
{
    // This comes before the box below, whose constructor already creates the two buttons with
    // their texts. The box itself is never shown.
    QVERIFY(roamhost::SetUpLanguage({"RoamHost", "--lang", "zh"}));

    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("是否删除"),
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
    // The module's own box keeps its Chinese text and gets Chinese buttons.
    const ShownBox moduleBox = DeleteQuestionBox();
    QCOMPARE(moduleBox.text, QStringLiteral("是否删除\"abc\""));
    QVERIFY2(moduleBox.buttonTexts.contains(QStringLiteral("是(&Y)")),
             qPrintable(moduleBox.buttonTexts.join(QLatin1Char(' '))));
    // So do the module's English editing texts, and the host's English texts.
    QCOMPARE(QCoreApplication::translate("quilo::CRoamPanel", "Delete keyframe at %1 s"),
             QStringLiteral("删除 %1 s 处的关键帧"));
    // Context and source text must match the translation's entry to the letter; otherwise
    // translate() returns the English source and the comparison fails.
    QCOMPARE(QCoreApplication::translate(
                 "main", "Language of the window: en or zh (default: the system's)."),
             QStringLiteral("窗口的语言：en 或 zh（默认：系统的语言）。"));
}

void TestTranslations::unknownLanguageIsRefused()
{
    QVERIFY(!roamhost::SetUpLanguage({"RoamHost", "--lang", "fr"}));
    // A refusal must leave nothing half installed: a translator created with the application as
    // its parent before the name was rejected would be found here.
    QVERIFY(QCoreApplication::instance()->findChildren<QTranslator *>().isEmpty());
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"

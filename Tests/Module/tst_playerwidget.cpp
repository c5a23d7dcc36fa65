// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeManagerPage.h"
#include "PlayStatusManager.h"
#include "PlayerWidget.h"
#include "RoamPanel.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <pelta/DebugMessageMgr.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <QToolTip>
#include <QtTest>

#include <memory>

using quilo::CKeyframeManagerPage;
using quilo::CPlayerWidget;
using quilo::CPlayStatusManager;
using quilo::RoamWidgetUtils;

namespace {

// An initialised page; its player bar reaches the page's zoom level.
std::unique_ptr<CKeyframeManagerPage> Page()
{
    // The unique_ptr destroys the page when a test function returns, which is before cleanup()
    // looks for windows left over.
    auto page = std::make_unique<CKeyframeManagerPage>(nullptr);
    page->Initialize();
    return page;
}

// A shown, active page, so that the seconds field can hold the focus.
std::unique_ptr<CKeyframeManagerPage> ActivePage()
{
    auto page = Page();
    page->resize(600, 300);
    page->show();
    page->activateWindow();
    // A null page tells the caller that activation timed out. QVERIFY cannot be used here, as it
    // returns without a value, so the tests check the pointer themselves.
    if (!QTest::qWaitForWindowActive(page.get()))
        return nullptr;
    return page;
}

// The lookup descends through all levels below the parent, so these finders work on a bare page
// and on a whole roam panel alike. They return null if nothing matches.
CPlayerWidget *Player(const QWidget &parent)
{
    return parent.findChild<CPlayerWidget *>();
}

// The editable seconds field. Its object name differs from the clock's only by the suffix, and
// findChild compares whole names, so the two finders cannot be mixed up.
QLineEdit *Field(const QWidget &parent)
{
    return parent.findChild<QLineEdit *>(QStringLiteral("TimeEditTemp"));
}

QTimeEdit *Clock(const QWidget &parent)
{
    return parent.findChild<QTimeEdit *>(QStringLiteral("TimeEdit"));
}

// Found by type alone, so it relies on the player's slider being the first QSlider below the
// parent.
QSlider *Slider(const QWidget &parent)
{
    return parent.findChild<QSlider *>();
}

// Replaces the field's text by typing, as a user would.
void Type(QLineEdit *field, const QString &text)
{
    // setText() would bypass the validator, whereas key clicks pass through it one character at a
    // time. The field is emptied first, which works because the validator takes an empty text as
    // intermediate.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The text of the tool tip on screen, or an empty string, read from its label.
QString ShownToolTip()
{
    // Qt shows a tool tip in a top-level label of its own with this object name. A label on its
    // way out may still exist, hence the test for visibility as well.
    for (QWidget *pWidget : QApplication::topLevelWidgets()) {
        auto *pLabel = qobject_cast<QLabel *>(pWidget);
        if (pLabel && pLabel->objectName() == QLatin1String("qtooltip_label")
            && pLabel->isVisible())
            return pLabel->text();
    }
    return QString();
}

} // namespace

// Exercises the player bar inside a keyframe page, inside a docked panel, or on its own. A slot
// ending in _data fills the rows for the slot of the same name without that ending, which then
// runs once per row.
class TestPlayerWidget : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, also after a failed one.
    void cleanup();

    void startsAtZeroWithTheSliderAtFour();
    void theSecondsFieldStopsAtTheLatestTimeHostsRead();
    void enterJumpsOnItsOwnPanelNotTheDockedOne();
    void buttonsCarryTheirIcons_data();
    void buttonsCarryTheirIcons();
    void sliderSetsTheZoomLevel_data();
    void sliderSetsTheZoomLevel();
    void sliderWhilePlayingLeavesTheZoom();
    void typingShowsTheClockAndEnterJumps();
    void validatorStates_data();
    void validatorStates();
    void typingRefusesAThirdDecimalAndTooLargeNumbers();
    void refusedKeystrokeSaysWhyWithTheFieldsRange_data();
    void refusedKeystrokeSaysWhyWithTheFieldsRange();
    void fieldReadsThePointAndTheLocalesDecimalComma_data();
    void fieldReadsThePointAndTheLocalesDecimalComma();
    void pastedNonFiniteTextIsRefused_data();
    void pastedNonFiniteTextIsRefused();
    void fieldKeepsTheUsersTextWhileFocused();
    void buttonsEmitTheirSignals_data();
    void buttonsEmitTheirSignals();
    void initializeReportsTheChildThatCouldNotBeMade_data();
    void initializeReportsTheChildThatCouldNotBeMade();
    void setTimeBeforeInitializeShowsNothing();
    void timePassesThroughMillisecondsAndAFloat_data();
    void timePassesThroughMillisecondsAndAFloat();
};

void TestPlayerWidget::cleanup()
{
    // The play status is one object for the whole process. A test that set it to playing would
    // otherwise change how the slider and the Play button behave in the next one.
    if (CPlayStatusManager *status = CPlayStatusManager::GetInstance())
        status->SetStopped();
    VERIFY_NO_WINDOW_LEFT();
}

void TestPlayerWidget::theSecondsFieldStopsAtTheLatestTimeHostsRead()
{
    auto page = Page();
    // dynamic_cast finds the class whether or not it has a meta-object of its own, which
    // qobject_cast would need.
    const auto *pValidator = dynamic_cast<const QTimeDoubleValidator *>(Field(*page)->validator());
    QVERIFY(pValidator);
    // The literal pins the limit itself, and the next comparison ties the field to it. With only
    // one of the two, the limit or the field could change unnoticed.
    QCOMPARE(RoamWidgetUtils::GetLatestTime(), 86399.99);
    QCOMPARE(pValidator->top(), RoamWidgetUtils::GetLatestTime());
}

void TestPlayerWidget::enterJumpsOnItsOwnPanelNotTheDockedOne()
{
    // Locals are destroyed in reverse order, so the second panel made below goes before the
    // document, the store and the host window.
    testsupport::ScopedHostWindow host;
    testsupport::ScopedStore store;
    testsupport::OpenUiDocument document;
    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document));
    // Both panels hold a page and a field with the same object names. Each lookup therefore starts
    // from its own panel.
    auto *docked = RoamWidgetUtils::GetRoamPanel()->findChild<CKeyframeManagerPage *>();
    // A second panel, outside the dock (a host's own window, say).
    const std::unique_ptr<quilo::CRoamPanel> other = testsupport::MakeShownPanel(&document);
    auto *page = other->findChild<CKeyframeManagerPage *>();
    QLineEdit *field = Field(*other);
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    field->setFocus();

    Type(field, QStringLiteral("12.5"));
    QTest::keyClick(field, Qt::Key_Return);
    // Enter must reach the page beside the field. Had it gone through the shared panel instead,
    // the docked page would read 12.5 and this one 0.
    QCOMPARE(page->GetCurrentTime(), 12.5);
    QCOMPARE(docked->GetCurrentTime(), 0.0);
}

void TestPlayerWidget::startsAtZeroWithTheSliderAtFour()
{
    auto page = Page();
    CPlayerWidget *player = Player(*page);
    QVERIFY(player);
    QCOMPARE(player->objectName(), QStringLiteral("PlayerWidget"));
    // The start text has two decimals, the form the field gives any time it shows by itself.
    QCOMPARE(Field(*page)->text(), QStringLiteral("0.00"));
    QCOMPARE(Field(*page)->width(), 60);
    QVERIFY(dynamic_cast<const QTimeDoubleValidator *>(Field(*page)->validator()));
    QCOMPARE(Clock(*page)->time(), QTime(0, 0, 0, 0));
    QCOMPARE(Clock(*page)->text(), QStringLiteral("00:00:00.000"));
    QVERIFY(!Clock(*page)->isEnabled());
    QVERIFY(Clock(*page)->isReadOnly());
    QCOMPARE(Clock(*page)->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // Value 4 of the range 1 to 6 stands for zoom 1. The slider and the page must agree from the
    // start, as no change of value has yet told the page anything.
    QCOMPARE(Slider(*page)->value(), 4);
    QCOMPARE(Slider(*page)->minimum(), 1);
    QCOMPARE(Slider(*page)->maximum(), 6);
    QCOMPARE(page->GetZoomLevel(), 1.0f);

    // Left to right: clock, field, Play, Pause, Stop, a stretch, the slider.
    auto *layout = qobject_cast<QHBoxLayout *>(player->layout());
    QVERIFY(layout);
    // The stretch counts as a layout item too: six widgets and one spacer make seven. At place 5
    // there is no widget, so that item is checked through spacerItem().
    QCOMPARE(layout->count(), 7);
    QCOMPARE(layout->itemAt(0)->widget(), Clock(*page));
    QCOMPARE(layout->itemAt(1)->widget(), Field(*page));
    QCOMPARE(layout->itemAt(2)->widget()->objectName(), QStringLiteral("PlayBtn"));
    QCOMPARE(layout->itemAt(3)->widget()->objectName(), QStringLiteral("PauseBtn"));
    QCOMPARE(layout->itemAt(4)->widget()->objectName(), QStringLiteral("StopBtn"));
    QVERIFY(layout->itemAt(5)->spacerItem());
    QCOMPARE(layout->itemAt(6)->widget(), Slider(*page));
}

void TestPlayerWidget::buttonsCarryTheirIcons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("icon"); // resource path

    QTest::newRow("play") << QStringLiteral("PlayBtn")
                          << QStringLiteral(":/Resource/player/play.png");
    QTest::newRow("pause") << QStringLiteral("PauseBtn")
                           << QStringLiteral(":/Resource/player/pause.png");
    QTest::newRow("stop") << QStringLiteral("StopBtn")
                          << QStringLiteral(":/Resource/player/stop.png");
}

void TestPlayerWidget::buttonsCarryTheirIcons()
{
    QFETCH(QString, button);
    QFETCH(QString, icon);

    auto page = Page();
    auto *pushButton = page->findChild<QPushButton *>(button);
    QVERIFY(pushButton);
    QVERIFY(pushButton->isFlat());
    // Both sides are rendered through QIcon at the same size, so the screen's pixel ratio affects
    // them equally and the images can be compared pixel by pixel.
    const QImage shown = pushButton->icon().pixmap(QSize(16, 16)).toImage();
    // Two null images compare equal. Without this check a missing resource would pass the
    // comparison that follows.
    QVERIFY2(!shown.isNull(), "the button has no icon");
    QCOMPARE(shown, QIcon(icon).pixmap(QSize(16, 16)).toImage());
    // Loading the file directly gives its true size, whereas QIcon could scale a wrong one. A
    // missing file gives an empty size and fails here.
    QCOMPARE(QImage(icon).size(), QSize(16, 16));
    // Qt takes the @2x variant on high-DPI screens.
    QString highDpi = icon;
    highDpi.replace(QLatin1String(".png"), QLatin1String("@2x.png"));
    QCOMPARE(QImage(highDpi).size(), QSize(32, 32));
}

void TestPlayerWidget::sliderSetsTheZoomLevel_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<float>("zoom");

    // One step doubles the zoom, with value 4 at 1: value 6 gives 2 x 2 = 4, and value 1 gives 1 /
    // 8 = 0.125. Value 4 has no row, because setting a slider to the value it has emits no change.
    QTest::newRow("1 is 0.125") << 1 << 0.125f;
    QTest::newRow("2 is 0.25") << 2 << 0.25f;
    QTest::newRow("3 is 0.5") << 3 << 0.5f;
    QTest::newRow("5 is 2") << 5 << 2.0f;
    QTest::newRow("6 is 4") << 6 << 4.0f;
}

void TestPlayerWidget::sliderSetsTheZoomLevel()
{
    QFETCH(int, value);
    QFETCH(float, zoom);

    auto page = Page();
    Slider(*page)->setValue(value);
    QCOMPARE(page->GetZoomLevel(), zoom);
    // Going back covers value 4, now as a real change, and shows that the zoom follows the slider
    // in both directions.
    Slider(*page)->setValue(4);
    QCOMPARE(page->GetZoomLevel(), 1.0f);
}

void TestPlayerWidget::sliderWhilePlayingLeavesTheZoom()
{
    auto page = Page();
    // The status is set before the slider moves, since the test is about what a move does during
    // playback.
    CPlayStatusManager::GetInstance()->SetPlaying();
    Slider(*page)->setValue(6);
    // The slider itself still moves. Only the zoom stays at 1 instead of going to the 4 that value
    // 6 stands for.
    QCOMPARE(Slider(*page)->value(), 6);
    QCOMPARE(page->GetZoomLevel(), 1.0f);
}

void TestPlayerWidget::typingShowsTheClockAndEnterJumps()
{
    testsupport::ScopedHostWindow host;
    testsupport::ScopedStore store;
    testsupport::OpenUiDocument document;
    // Key focus needs an active window, so the host window is shown and activated before the field
    // is given the focus.
    host.Window().show();
    QVERIFY(RoamWidgetUtils::ShowRoamPanel(&document));
    host.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host.Window()));
    quilo::CRoamPanel *panel = RoamWidgetUtils::GetRoamPanel();
    QVERIFY(panel);
    auto *page = panel->findChild<CKeyframeManagerPage *>();
    QLineEdit *field = Field(*panel);
    field->setFocus();
    QVERIFY(field->hasFocus());

    // The clock follows every keystroke: 75.5 s is one minute and 15.5 s, so it shows
    // 00:01:15.500. The page's current time stays at 0 until Enter.
    Type(field, QStringLiteral("75.5"));
    QCOMPARE(field->text(), QStringLiteral("75.5"));
    QCOMPARE(Clock(*panel)->time(), QTime(0, 1, 15, 500));
    QCOMPARE(page->GetCurrentTime(), 0.0);

    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(page->GetCurrentTime(), 75.5);
    // The text is not rewritten as 75.50 after the jump, because the field still has the focus and
    // keeps what the user typed.
    QCOMPARE(field->text(), QStringLiteral("75.5"));
    QCOMPARE(Clock(*panel)->time(), QTime(0, 1, 15, 500));
}

void TestPlayerWidget::validatorStates_data()
{
    QTest::addColumn<QString>("locale"); // the default locale when the validator is made
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");      // QValidator::State
    QTest::addColumn<double>("seconds"); // what the field reads from the text

    // The locale goes into the row's name, since the loop below uses the same descriptions for
    // both locales and a failure has to tell them apart.
    const auto row = [](const char *locale, const char *name, const QString &input, int state,
                        double seconds) {
        QTest::addRow("%s: %s", locale, name)
            << QString::fromLatin1(locale) << input << state << seconds;
    };
    const int intermediate = QValidator::Intermediate;
    const int acceptable = QValidator::Acceptable;
    const int invalid = QValidator::Invalid;
    // These rows hold in both locales: the point is read as the decimal sign even where the locale
    // uses a comma. The rows after the loop are those where the comma makes a difference.
    for (const char *locale : {"C", "de_DE"}) {
        row(locale, "empty is intermediate", QString(), intermediate, 0.0);
        row(locale, "a lone minus is intermediate", QStringLiteral("-"), intermediate, 0.0);
        row(locale, "zero", QStringLiteral("0"), acceptable, 0.0);
        row(locale, "two decimals", QStringLiteral("1.23"), acceptable, 1.23);
        // Reading and validating are separate. A third decimal or a number past the range is
        // refused, yet the number read is the one written, neither rounded nor clamped.
        row(locale, "a third decimal", QStringLiteral("1.234"), invalid, 1.234);
        row(locale, "the latest time", QStringLiteral("86399.99"), acceptable, 86399.99);
        row(locale, "past the latest time", QStringLiteral("86400"), invalid, 86400.0);
        row(locale, "25 hours", QStringLiteral("90000"), invalid, 90000.0);
        row(locale, "negative", QStringLiteral("-1"), invalid, -1.0);
        row(locale, "not a number", QStringLiteral("1a"), invalid, 0.0);
        // With group separators, German would read this as 1000.5. The field takes no group
        // separators, so a text with both signs is refused and reads as 0.
        row(locale, "a point and a comma", QStringLiteral("1.000,5"), invalid, 0.0);
        row(locale, "a comma and a point", QStringLiteral("1,000.5"), invalid, 0.0);
        row(locale, "a space as group separator", QStringLiteral("1 000"), invalid, 0.0);
        // Number parsers commonly accept these words. A time that is not finite must not get in,
        // so they are refused in any case and with any sign, and read as 0.
        for (const char *text : {"nan", "NaN", "-nan", "inf", "INF", "-inf", "+inf", "infinity",
                                 "Infinity", "-infinity"}) {
            row(locale, text, QString::fromLatin1(text), invalid, 0.0);
        }
    }
    row("C", "a group separator", QStringLiteral("1,000"), invalid, 0.0);
    row("C", "a decimal comma", QStringLiteral("12,5"), invalid, 0.0);
    row("de_DE", "a decimal comma", QStringLiteral("6,4"), acceptable, 6.4);
    row("de_DE", "two decimals after a comma", QStringLiteral("12,25"), acceptable, 12.25);
    row("de_DE", "a third decimal after a comma", QStringLiteral("1,234"), invalid, 1.234);
    row("de_DE", "a trailing comma", QStringLiteral("12,"), acceptable, 12.0);
    // The point is not taken as a German group separator: the text means 1 with three decimals,
    // not 1000, and is refused for the third decimal.
    row("de_DE", "a group separator", QStringLiteral("1.000"), invalid, 1.0);
    row("de_DE", "two commas", QStringLiteral("1,2,3"), invalid, 0.0);
}

void TestPlayerWidget::validatorStates()
{
    QFETCH(QString, locale);
    QFETCH(QString, input);
    QFETCH(int, state);
    QFETCH(double, seconds);

    // A default-constructed QLocale copies the present default. It is put back as soon as the
    // validator exists, before a failing comparison can return and leave the other locale to later
    // rows.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    QTimeDoubleValidator validator(0.0, 86399.99, 2, nullptr);
    QLocale::setDefault(previous);
    // The cursor is put behind the last character, where it stands after typing.
    int pos = input.size();
    QCOMPARE(int(validator.validate(input, pos)), state);
    // Checked for refused texts as well, so a row fixes both what the validator says and what
    // would be read.
    QCOMPARE(validator.ReadSeconds(input), seconds);
}

void TestPlayerWidget::typingRefusesAThirdDecimalAndTooLargeNumbers()
{
    auto page = ActivePage();
    QVERIFY(page);
    QLineEdit *field = Field(*page);
    field->setFocus();
    // The characters are judged one by one, so the refused 4 is dropped and the text typed before
    // it stays.
    Type(field, QStringLiteral("1.234"));
    QCOMPARE(field->text(), QStringLiteral("1.23"));
    // 9, 90, 900 and 9000 are within the range. The fifth key would make 90000, past 86399.99, and
    // is not taken.
    Type(field, QStringLiteral("90000"));
    QCOMPARE(field->text(), QStringLiteral("9000"));
    // A lone minus is only intermediate, so it may stand in the field but is no acceptable input.
    // QLineEdit does not emit returnPressed for such a text.
    Type(field, QStringLiteral("-"));
    QCOMPARE(field->text(), QStringLiteral("-"));
    QVERIFY(!field->hasAcceptableInput());
}

void TestPlayerWidget::refusedKeystrokeSaysWhyWithTheFieldsRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept"); // the field's text after typing
    QTest::addColumn<QString>("tip");  // empty: no tip

    // The range says the panel's reach.
    QTest::newRow("past the reach") << QStringLiteral("90000") << QStringLiteral("9000")
                                    << QStringLiteral("The time must be from 0 to %1 s.")
                                           .arg(RoamWidgetUtils::GetLatestTime(), 0, 'f', 2);
    // The two tips differ because the two refusals do: one names the range, the other the number
    // of decimals.
    QTest::newRow("a third decimal") << QStringLiteral("1.234") << QStringLiteral("1.23")
                                     << QStringLiteral("The time takes at most 2 decimals.");
    QTest::newRow("within the reach")
        << QStringLiteral("86399.99") << QStringLiteral("86399.99") << QString();
    // A refused character that has nothing to do with range or decimals is dropped without a tip.
    QTest::newRow("a letter is just not taken")
        << QStringLiteral("12x") << QStringLiteral("12") << QString();
}

void TestPlayerWidget::refusedKeystrokeSaysWhyWithTheFieldsRange()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, tip);

    // QToolTip hides with a delay. Waiting until the tip of an earlier row is gone keeps it from
    // being read as this row's.
    QToolTip::hideText();
    QTRY_VERIFY(ShownToolTip().isEmpty());
    auto page = ActivePage();
    QVERIFY(page);
    QLineEdit *field = Field(*page);
    field->setFocus();
    Type(field, typed);
    QCOMPARE(field->text(), kept);
    if (tip.isEmpty()) {
        QCOMPARE(ShownToolTip(), QString());
        return;
    }
    // The tip may need a turn of the event loop to appear, so the comparison is repeated until it
    // holds or times out.
    QTRY_COMPARE(ShownToolTip(), tip);
    QToolTip::hideText();
}

void TestPlayerWidget::fieldReadsThePointAndTheLocalesDecimalComma_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");  // the field's text after typing
    QTest::addColumn<double>("jumped"); // the current time after Enter

    QTest::newRow("de_DE: a point") << "de_DE"
                                    << "12.5"
                                    << "12.5" << 12.5;
    QTest::newRow("de_DE: a comma") << "de_DE"
                                    << "6,4"
                                    << "6,4" << 6.4;
    // The third zero would be a third decimal and is refused. What is left, 1.00, jumps to 1 s and
    // not to 1000 s.
    QTest::newRow("de_DE: a group separator") << "de_DE"
                                              << "1.000"
                                              << "1.00" << 1.0;
    QTest::newRow("C: a point") << "C"
                                << "12.5"
                                << "12.5" << 12.5;
    // The C locale has no decimal comma, so that key is dropped and the 6 and the 4 join to 64.
    QTest::newRow("C: a comma") << "C"
                                << "6,4"
                                << "64" << 64.0;
}

void TestPlayerWidget::fieldReadsThePointAndTheLocalesDecimalComma()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(double, jumped);

    testsupport::ScopedHostWindow host;
    testsupport::ScopedStore store;
    store.AddScheme(QStringLiteral("A"));
    testsupport::OpenUiDocument document;
    const QLocale previous;
    // The locale matters only while the panel and its validator are made. The default is restored
    // before the first QVERIFY, which returns on failure and would leave it changed for other
    // tests.
    QLocale::setDefault(QLocale(locale));
    const bool shown = RoamWidgetUtils::ShowRoamPanel(&document);
    QLocale::setDefault(previous);
    QVERIFY(shown);
    host.Window().show();
    host.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host.Window()));
    quilo::CRoamPanel *panel = RoamWidgetUtils::GetRoamPanel();
    QVERIFY(panel);
    QLineEdit *field = Field(*panel);
    field->setFocus();

    Type(field, typed);
    QCOMPARE(field->text(), kept);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(panel->findChild<CKeyframeManagerPage *>()->GetCurrentTime(), jumped);
}

void TestPlayerWidget::pastedNonFiniteTextIsRefused_data()
{
    QTest::addColumn<QString>("text");
    for (const char *text : {"nan", "-nan", "inf", "Infinity", "-INF"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestPlayerWidget::pastedNonFiniteTextIsRefused()
{
    QFETCH(QString, text);
    auto page = ActivePage();
    QVERIFY(page);
    QLineEdit *field = Field(*page);
    field->setFocus();
    // With everything selected, the insertion would replace the whole text. The validator refuses
    // the result, so the old 0.00 has to come back unharmed.
    field->selectAll();
    field->insert(text); // what a paste does
    QCOMPARE(field->text(), QStringLiteral("0.00"));
    QVERIFY(field->hasAcceptableInput());
}

void TestPlayerWidget::fieldKeepsTheUsersTextWhileFocused()
{
    auto page = ActivePage();
    QVERIFY(page);
    QLineEdit *field = Field(*page);
    field->setFocus();
    Type(field, QStringLiteral("12"));

    // A time from outside must not overwrite what is being typed. The clock shows the 3 s at once,
    // while the field keeps 12.
    page->SetCurrentTime(3.0);
    QCOMPARE(field->text(), QStringLiteral("12"));
    QCOMPARE(Clock(*page)->time(), QTime(0, 0, 3, 0));

    // Once the focus is elsewhere, the field follows the page again and writes the time with two
    // decimals.
    Slider(*page)->setFocus();
    QVERIFY(!field->hasFocus());
    page->SetCurrentTime(12.5);
    QCOMPARE(field->text(), QStringLiteral("12.50"));
    QCOMPARE(Clock(*page)->time(), QTime(0, 0, 12, 500));
}

void TestPlayerWidget::buttonsEmitTheirSignals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("playing"); // playback status when clicked
    QTest::addColumn<bool>("emitted");

    QTest::newRow("Play while stopped") << QStringLiteral("PlayBtn") << false << true;
    // Play does nothing while playing. Pause and Stop emit in either status.
    QTest::newRow("Play while playing") << QStringLiteral("PlayBtn") << true << false;
    QTest::newRow("Pause while stopped") << QStringLiteral("PauseBtn") << false << true;
    QTest::newRow("Pause while playing") << QStringLiteral("PauseBtn") << true << true;
    QTest::newRow("Stop while stopped") << QStringLiteral("StopBtn") << false << true;
    QTest::newRow("Stop while playing") << QStringLiteral("StopBtn") << true << true;
}

void TestPlayerWidget::buttonsEmitTheirSignals()
{
    QFETCH(QString, button);
    QFETCH(bool, playing);
    QFETCH(bool, emitted);

    auto page = ActivePage();
    QVERIFY(page);
    CPlayerWidget *player = Player(*page);
    QSignalSpy play(player, &CPlayerWidget::PlayClicked);
    QSignalSpy pause(player, &CPlayerWidget::PauseClicked);
    QSignalSpy stop(player, &CPlayerWidget::StopClicked);
    QSignalSpy *const expected = button == QLatin1String("PlayBtn")    ? &play
                                 : button == QLatin1String("PauseBtn") ? &pause
                                                                       : &stop;
    // Set after the page is active and before the click, as the status at the moment of the click
    // decides.
    if (playing)
        CPlayStatusManager::GetInstance()->SetPlaying();

    QTest::mouseClick(page->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(expected->count(), emitted ? 1 : 0);
    // The sum shows that a click reached no other signal; the line above alone would miss a button
    // wired to two of them.
    QCOMPARE(play.count() + pause.count() + stop.count(), emitted ? 1 : 0);
}

void TestPlayerWidget::initializeReportsTheChildThatCouldNotBeMade_data()
{
    QTest::addColumn<QByteArray>("className"); // meta-object class name of the failing child
    QTest::addColumn<int>("nth");              // which creation of that class fails
    QTest::addColumn<QString>("warning");

    // The rows follow the order in which the children are made. The three buttons share a class,
    // so Play, Pause and Stop are told apart by being its first, second and third creation.
    QTest::newRow("clock") << QByteArray("QTimeEdit") << 1 << QStringLiteral("m_pTimeEdit为空");
    QTest::newRow("validator") << QByteArray("QDoubleValidator") << 1
                               << QStringLiteral("pTimeValidator为空");
    QTest::newRow("seconds field")
        << QByteArray("QLineEdit") << 1 << QStringLiteral("m_pTimeEditTemp为空");
    QTest::newRow("Play") << QByteArray("QPushButton") << 1 << QStringLiteral("pBtnPlay为空");
    QTest::newRow("Pause") << QByteArray("QPushButton") << 2 << QStringLiteral("pBtnPause为空");
    QTest::newRow("Stop") << QByteArray("QPushButton") << 3 << QStringLiteral("pBtnStop为空");
    QTest::newRow("slider") << QByteArray("QSlider") << 1 << QStringLiteral("pSliderZoom为空");
    QTest::newRow("layout") << QByteArray("QHBoxLayout") << 1 << QStringLiteral("pHBoxLayout为空");
}

void TestPlayerWidget::initializeReportsTheChildThatCouldNotBeMade()
{
    QFETCH(QByteArray, className);
    QFETCH(int, nth);
    QFETCH(QString, warning);

    CPlayerWidget player(nullptr);
    // The failure is armed once the player itself exists, so that it counts only the children that
    // Initialize() makes.
    testsupport::ScopedCreationFailure failure(className, nth);
    pelta::DebugWarningCapture warnings;
    QVERIFY(!player.Initialize());
    // The list has to match in full. The capture starts after the constructor, so the notice about
    // the null parent comes from Initialize(); the child's warning must be the only one after it.
    QCOMPARE(warnings.Texts(), QStringList({QStringLiteral("parent cannot be null"), warning}));
    QVERIFY(!player.layout());
}

void TestPlayerWidget::setTimeBeforeInitializeShowsNothing()
{
    CPlayerWidget player(nullptr);
    // Without children there is nothing to show: SetTime() reports false and GetTime() reads 0
    // rather than the time given.
    QVERIFY(!player.SetTime(12.5));
    QCOMPARE(player.GetTime(), 0.0);

    // A failure after the clock leaves the field missing: still nothing shown.
    testsupport::ScopedCreationFailure failure("QLineEdit");
    QVERIFY(!player.Initialize());
    QVERIFY(!player.SetTime(12.5));
    QCOMPARE(player.GetTime(), 0.0);
}

void TestPlayerWidget::timePassesThroughMillisecondsAndAFloat_data()
{
    QTest::addColumn<double>("time"); // shown with SetTime
    QTest::addColumn<double>("read"); // what GetTime gives back

    QTest::newRow("a minute and a half second") << 75.5 << 75.5;
    QTest::newRow("an hour, two minutes and 5.5 s") << 3725.5 << 3725.5;
    // A float near 86 million moves in steps of 8. The time is 86399990 ms, the nearest float is
    // 86399992, and that reads back as 86399.992 s. The times above are small or round enough to
    // come through unchanged.
    QTest::newRow("the latest time through a float") << 86399.99 << 86399.992;
}

void TestPlayerWidget::timePassesThroughMillisecondsAndAFloat()
{
    QFETCH(double, time);
    QFETCH(double, read);

    // The page is not shown, since neither the time nor the clock needs the focus.
    auto page = Page();
    QVERIFY(Player(*page)->SetTime(time));
    QCOMPARE(Player(*page)->GetTime(), read);
}

QTEST_MAIN(TestPlayerWidget)
#include "tst_playerwidget.moc"

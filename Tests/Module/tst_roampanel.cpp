// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeManagerPage.h"
#include "KeyframeToolsWidget.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "TestSupport.h"

#include <pelta/DebugMessageMgr.h>

#include <QHBoxLayout>
#include <QMetaMethod>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWheelEvent>
#include <QtTest>

#include <limits>
#include <memory>

using quilo::CKeyframeManagerPage;
using quilo::CKeyframeToolsWidget;
using quilo::CRoamPanel;
using quilo::CRoamSchemeManagerPage;
using testsupport::KeyframePage;
using testsupport::OpenUiDocument;
using testsupport::SchemePage;
using testsupport::ScopedCreationFailure;

namespace {

// Drives a roam panel through its public interface with Qt Test and checks its return values,
// child widgets, connections and posted warnings. Apart from the pure meta-object check, a test
// makes its own document first and then a panel on it, so the panel is destroyed before the
// document it points to. Most tests then call Initialize, which builds a splitter with two pages
// and connects them to the panel; the others check how the panel answers without its pages. A
// warning capture usually starts just before the call under test, so earlier messages don't count.
// Creation failures are injected by class name, and cleanup resets that shared state between
// tests.
std::unique_ptr<CRoamPanel> MakePanel(pelta::IUiDocument *pDocument)
{
    // No parent widget is given, so the unique_ptr is the sole owner and the panel dies at the end
    // of the test.
    return std::make_unique<CRoamPanel>(pDocument, nullptr);
}

// Searches direct children only, so a splitter nested inside a page can't be taken for the panel's
// own. Gives null while the panel has none, which the creation failure test relies on.
QSplitter *Splitter(CRoamPanel &panel)
{
    return panel.findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
}

// The angle delta of 120 is in eighths of a degree: 120 / 8 = 15 degrees, one notch of a common
// mouse wheel. The pixel delta stays null.
QWheelEvent MakeWheelEvent()
{
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
}

// Counts the wheel events an object receives.
class WheelCounter : public QObject
{
public:
    int count = 0;

protected:
    // Runs before the watched object handles the event. The base class returns false, so the event
    // is counted but still goes on to its target.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestRoamPanel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void constructorNamesPanelAndBuildsNoPage();
    void metaObjectCastAnswersForPanelAndIWidget();
    void slotsAreInTheirMetaObjectOrderAndThereAreNoSignals();
    void tickCountBeforeInitializeWarnsAndIsZero();
    void wheelEventBeforeInitializeWarnsAndGoesNowhere();
    void nullWheelEventIsIgnoredWithWarning();
    void setUIDocumentOnlyReplacesTheDocument();
    void setTimeAndUpdateBeforeInitializeStillReportsTheTime();
    void setTimeAndUpdateMovesKeyframePage();
    void setTimeAndUpdateRefusesATimeThatIsNotFinite_data();
    void setTimeAndUpdateRefusesATimeThatIsNotFinite();
    void setEnabledReachesPanelAndBothPages_data();
    void setEnabledReachesPanelAndBothPages();
    void setEnabledBeforeInitializeOnlyTouchesThePanel();
    void refreshChangesNothing();

    void initializeBuildsSplitterWithBothPagesInLayout();
    void initializeConnectsTreeModelAndKeyframeTools();
    void initializeStopsAtFailedChildCreation_data();
    void initializeStopsAtFailedChildCreation();
    void initializeWithoutTreeModelKeepsWhatWasBuilt();
    void initializeWithoutKeyframeToolsKeepsWhatWasBuilt();
    void wheelEventReachesTheTreeView();
    void wheelEventWithoutTreeViewGoesNowhere();
};

// Runs after each test function and each data row, even a failed one. The test's locals are gone
// by then, so a window still found here has been leaked, and the reset stops an injected creation
// failure from reaching the next test.
void TestRoamPanel::cleanup()
{
    pelta::ChildCreation::Reset();
    VERIFY_NO_WINDOW_LEFT();
}

void TestRoamPanel::constructorNamesPanelAndBuildsNoPage()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    QCOMPARE(pPanel->objectName(), QStringLiteral("RoamPanel"));
    // frameStyle combines shape and shadow bits: Panel is 2 and the shadow part is 0. Setting only
    // the shape on a default frame would keep Plain (16) and give 18, so this pins the exact
    // value.
    QCOMPARE(pPanel->frameStyle(), 2);
    QCOMPARE(pPanel->frameShape(), QFrame::Panel);
    QCOMPARE(pPanel->parent(), nullptr);
    QCOMPARE(pPanel->GetUIDocument(), &document);
    QCOMPARE(SchemePage(*pPanel), nullptr);
    QCOMPARE(KeyframePage(*pPanel), nullptr);
    QCOMPARE(pPanel->layout(), nullptr);
}

void TestRoamPanel::metaObjectCastAnswersForPanelAndIWidget()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    // The expected pointer is converted to the interface first and to void * second. With several
    // base classes the interface part can lie at another address than the panel, and a cast
    // straight to void * would miss that offset.
    QCOMPARE(pPanel->qt_metacast("pelta::IWidget"),
             static_cast<void *>(static_cast<pelta::IWidget *>(pPanel.get())));
    QCOMPARE(pPanel->qt_metacast("quilo::CRoamPanel"), static_cast<void *>(pPanel.get()));
    QCOMPARE(pPanel->metaObject()->className(), "quilo::CRoamPanel");
    QCOMPARE(pPanel->metaObject()->superClass(), &QFrame::staticMetaObject);
    QVERIFY(pPanel->inherits("QFrame"));
}

void TestRoamPanel::slotsAreInTheirMetaObjectOrderAndThereAreNoSignals()
{
    const QMetaObject &meta = CRoamPanel::staticMetaObject;
    QStringList declared;
    // Starting at methodOffset skips what QFrame and its bases declare, so just the panel's own
    // methods are looked at.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QVERIFY2(method.methodType() != QMetaMethod::Signal,
                 qPrintable(QStringLiteral("the panel declares signal %1")
                                .arg(QString::fromLatin1(method.methodSignature()))));
        if (method.methodType() == QMetaMethod::Slot)
            declared << QString::fromLatin1(method.methodSignature());
    }
    // Compared as a list, so order counts as well as content. The one-argument
    // SendTimeChangedEvent right after the two-argument form is how moc lists a slot whose last
    // argument has a default.
    QCOMPARE(declared,
             (QStringList{QStringLiteral("OnAddScheme()"), QStringLiteral("OnDeleteScheme()"),
                          QStringLiteral("SendTimeChangedEvent(double,bool)"),
                          QStringLiteral("SendTimeChangedEvent(double)"),
                          QStringLiteral("TreeViewItemChanged(QStandardItem*)"),
                          QStringLiteral("ClickTreeItem(int)")}));
    // indexOfSlot gives -1 for an unknown signature; the list comparison above has already shown
    // that both exist.
    const int addScheme = meta.indexOfSlot("OnAddScheme()");
    const int sendTime = meta.indexOfSlot("SendTimeChangedEvent(double)");
    QCOMPARE(meta.method(addScheme).access(), QMetaMethod::Public);
    QCOMPARE(meta.method(sendTime).access(), QMetaMethod::Private);
}

void TestRoamPanel::tickCountBeforeInitializeWarnsAndIsZero()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    pelta::DebugWarningCapture capture;
    QCOMPARE(pPanel->GetTickCount(), 0.0);
    // Comparing the whole list also fails on a second, unexpected warning.
    QCOMPARE(capture.Texts(), QStringList{QStringLiteral("m_pKeyframeManagerPage为空")});
    QVERIFY(
        capture.Warnings().first().function.contains(QStringLiteral("CRoamPanel::GetTickCount")));
}

void TestRoamPanel::wheelEventBeforeInitializeWarnsAndGoesNowhere()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    QWheelEvent event = MakeWheelEvent();
    pelta::DebugWarningCapture capture;
    pPanel->SendWheelEvent(&event);
    QCOMPARE(capture.Texts(), QStringList{QStringLiteral("m_pRoamSchemeManagerPage为空")});
}

void TestRoamPanel::nullWheelEventIsIgnoredWithWarning()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    // With both pages built, the null event is the one thing left to warn about.
    pPanel->Initialize();
    pelta::DebugWarningCapture capture;
    pPanel->SendWheelEvent(nullptr);
    QCOMPARE(capture.Texts(), QStringList{QStringLiteral("event为空")});
}

void TestRoamPanel::setUIDocumentOnlyReplacesTheDocument()
{
    OpenUiDocument first;
    OpenUiDocument second;
    auto pPanel = MakePanel(&first);
    pPanel->Initialize();
    // findChildren searches the whole tree below the panel, so an equal count afterwards shows
    // that a new document neither adds nor removes objects at any depth.
    const int children = pPanel->findChildren<QObject *>().size();

    pPanel->SetUIDocument(&second);
    QCOMPARE(pPanel->GetUIDocument(), &second);
    QCOMPARE(pPanel->findChildren<QObject *>().size(), children);
    pPanel->SetUIDocument(nullptr);
    QCOMPARE(pPanel->GetUIDocument(), nullptr);
}

// Without a keyframe page the call still returns true and posts nothing, unlike GetTickCount,
// which warns in the same state.
void TestRoamPanel::setTimeAndUpdateBeforeInitializeStillReportsTheTime()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    pelta::DebugWarningCapture capture;
    QVERIFY(pPanel->SetTimeAndUpdate(12.5, true));
    QVERIFY(capture.Texts().isEmpty());
}

void TestRoamPanel::setTimeAndUpdateMovesKeyframePage()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    pPanel->Initialize();
    CKeyframeManagerPage *pPage = KeyframePage(*pPanel);
    QVERIFY(pPage);
    pelta::DebugWarningCapture capture;

    QVERIFY(pPanel->SetTimeAndUpdate(12.5, true));
    QCOMPARE(pPage->GetCurrentTime(), 12.5);
    // The panel's tick count agrees with the time held by the keyframe page.
    QCOMPARE(pPanel->GetTickCount(), 12.5);
    // Goes backwards from 12.5 to 0.75 and passes false, showing that the page moves in either
    // direction and for both values of the flag.
    QVERIFY(pPanel->SetTimeAndUpdate(0.75, false));
    QCOMPARE(pPanel->GetTickCount(), 0.75);
    QVERIFY(capture.Texts().isEmpty());
}

void TestRoamPanel::setTimeAndUpdateRefusesATimeThatIsNotFinite_data()
{
    QTest::addColumn<double>("time"); // what the host passes

    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
}

void TestRoamPanel::setTimeAndUpdateRefusesATimeThatIsNotFinite()
{
    QFETCH(double, time);
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    pPanel->Initialize();
    // A valid time first gives the refusals something to preserve: 12.5 must survive both of them.
    // Starting from an untouched page, a reset to the initial time could go unnoticed.
    QVERIFY(pPanel->SetTimeAndUpdate(12.5, true));

    QVERIFY(!pPanel->SetTimeAndUpdate(time, true));
    QCOMPARE(pPanel->GetTickCount(), 12.5);
    QVERIFY(!pPanel->SetTimeAndUpdate(time, false));
    QCOMPARE(KeyframePage(*pPanel)->GetCurrentTime(), 12.5);
}

void TestRoamPanel::setEnabledReachesPanelAndBothPages_data()
{
    QTest::addColumn<bool>("enabled");

    QTest::newRow("disable") << false;
    QTest::newRow("enable again") << true;
}

void TestRoamPanel::setEnabledReachesPanelAndBothPages()
{
    QFETCH(bool, enabled);

    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    pPanel->Initialize();
    pelta::IWidget *pHosted = pPanel.get();
    // Sets the opposite state first so the next call is a real change: the "enable again" row
    // disables panel and pages here, then expects them all enabled.
    pHosted->SetEnabled(!enabled);

    pHosted->SetEnabled(enabled);
    QCOMPARE(pPanel->isEnabled(), enabled);
    for (QWidget *pPage : {static_cast<QWidget *>(SchemePage(*pPanel)),
                           static_cast<QWidget *>(KeyframePage(*pPanel))}) {
        QVERIFY(pPage);
        QCOMPARE(pPage->isEnabled(), enabled);
        // Disabled on their own account, not only through the panel.
        QCOMPARE(pPage->testAttribute(Qt::WA_ForceDisabled), !enabled);
    }
}

void TestRoamPanel::setEnabledBeforeInitializeOnlyTouchesThePanel()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    pelta::DebugWarningCapture capture;
    pPanel->SetEnabled(false);
    QVERIFY(!pPanel->isEnabled());
    pPanel->SetEnabled(true);
    QVERIFY(pPanel->isEnabled());
    QVERIFY(capture.Texts().isEmpty());
}

void TestRoamPanel::refreshChangesNothing()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    pPanel->Initialize();
    pPanel->SetTimeAndUpdate(4.0, true);
    // Taken after the time is set, so the count and the time of 4.0 together form the state that
    // Refresh must leave alone.
    const int children = pPanel->findChildren<QObject *>().size();
    pelta::DebugWarningCapture capture;

    static_cast<pelta::IWidget *>(pPanel.get())->Refresh();
    QCOMPARE(pPanel->findChildren<QObject *>().size(), children);
    QCOMPARE(pPanel->GetTickCount(), 4.0);
    QVERIFY(capture.Texts().isEmpty());
}

void TestRoamPanel::initializeBuildsSplitterWithBothPagesInLayout()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    pPanel->Initialize();

    QCOMPARE(pPanel->minimumHeight(), 170);
    QSplitter *pSplitter = Splitter(*pPanel);
    QVERIFY(pSplitter);
    QCOMPARE(pSplitter->orientation(), Qt::Horizontal);
    QCOMPARE(pSplitter->styleSheet(),
             QStringLiteral("QSplitter::handle { background-color: rgb(230, 230, 230) }"));
    QCOMPARE(pSplitter->count(), 2);
    QVERIFY(qobject_cast<CRoamSchemeManagerPage *>(pSplitter->widget(0)));
    QVERIFY(qobject_cast<CKeyframeManagerPage *>(pSplitter->widget(1)));
    // Adding a widget to a splitter reparents it, so the pages are grandchildren of the panel, not
    // direct children.
    QCOMPARE(pSplitter->widget(0)->parent(), pSplitter);

    auto *pLayout = qobject_cast<QHBoxLayout *>(pPanel->layout());
    QVERIFY(pLayout);
    QCOMPARE(pLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(pLayout->count(), 1);
    QCOMPARE(pLayout->itemAt(0)->widget(), pSplitter);
    // No stretch and an empty alignment let the splitter fill the whole panel.
    QCOMPARE(pLayout->stretch(0), 0);
    QCOMPARE(pLayout->itemAt(0)->alignment(), Qt::Alignment());
}

void TestRoamPanel::initializeConnectsTreeModelAndKeyframeTools()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    // Starts before Initialize, so a warning from any step of a full build fails the test.
    pelta::DebugWarningCapture capture;
    const bool initialized = pPanel->Initialize();

    QVERIFY(initialized);
    QVERIFY(capture.Texts().isEmpty());
    CRoamSchemeManagerPage *pSchemePage = SchemePage(*pPanel);
    CKeyframeToolsWidget *pTools = KeyframePage(*pPanel)->GetKeyframeToolsWidget();
    QVERIFY(pTools);
    // Disconnecting succeeds only where a connection was made.
    QVERIFY(QObject::disconnect(pSchemePage, SIGNAL(OnClickTreeItem(int)), pPanel.get(),
                                SLOT(ClickTreeItem(int))));
    // A null slot matches any slot of the panel. This proves that the signal is connected to the
    // panel, but not to which slot.
    QVERIFY(QObject::disconnect(pSchemePage->GetTreeModel(), &QStandardItemModel::itemChanged,
                                pPanel.get(), nullptr));
    QVERIFY(
        QObject::disconnect(pTools, &CKeyframeToolsWidget::KeyframeClick, pPanel.get(), nullptr));
    QVERIFY(QObject::disconnect(pTools, &CKeyframeToolsWidget::KeyframeDeleteClick, pPanel.get(),
                                nullptr));
}

// The rows follow the build order, so each shows what the steps before it leave behind. A failed
// keyframe page, for example, leaves the splitter and one page, while a failed layout leaves both
// pages.
void TestRoamPanel::initializeStopsAtFailedChildCreation_data()
{
    QTest::addColumn<QByteArray>("className"); // of the creation that fails
    QTest::addColumn<QString>("warning");      // posted after "parent cannot be null"
    QTest::addColumn<int>("pagesBuilt");       // pages that exist afterwards
    QTest::addColumn<bool>("splitterBuilt");

    QTest::newRow("splitter") << QByteArray("QSplitter") << QStringLiteral("pSplitter为空") << 0
                              << false;
    QTest::newRow("scheme page") << QByteArray("quilo::CRoamSchemeManagerPage")
                                 << QStringLiteral("m_pRoamSchemeManagerPage为空") << 0 << true;
    QTest::newRow("keyframe page") << QByteArray("quilo::CKeyframeManagerPage")
                                   << QStringLiteral("m_pKeyframeManagerPage为空") << 1 << true;
    QTest::newRow("layout") << QByteArray("QHBoxLayout") << QStringLiteral("pHBoxLayout为空") << 2
                            << true;
}

void TestRoamPanel::initializeStopsAtFailedChildCreation()
{
    QFETCH(QByteArray, className);
    QFETCH(QString, warning);
    QFETCH(int, pagesBuilt);
    QFETCH(bool, splitterBuilt);

    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    // Only the panel's own child: the pages may create the same classes.
    ScopedCreationFailure failure(className, 1, QStringLiteral("RoamPanel"));
    pelta::DebugWarningCapture capture;

    QVERIFY(!pPanel->Initialize());
    const QStringList texts = capture.Texts();
    // Guards the size - 2 access below. Further warnings may come earlier; just the last two are
    // fixed, the failed creation's and then the panel's own.
    QVERIFY2(texts.size() >= 2, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(texts.last(), warning);
    QCOMPARE(texts.at(texts.size() - 2), QStringLiteral("parent cannot be null"));

    const int pages = (SchemePage(*pPanel) ? 1 : 0) + (KeyframePage(*pPanel) ? 1 : 0);
    QCOMPARE(pages, pagesBuilt);
    QCOMPARE(Splitter(*pPanel) != nullptr, splitterBuilt);
    QCOMPARE(pPanel->layout(), nullptr);
    // Holds even in the splitter row, so the minimum height doesn't depend on any child being
    // created.
    QCOMPARE(pPanel->minimumHeight(), 170);
}

// The model is needed only after the layout is in place and the tree click is connected, so both
// survive its failure although Initialize returns false.
void TestRoamPanel::initializeWithoutTreeModelKeepsWhatWasBuilt()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    ScopedCreationFailure failure("QStandardItemModel");
    pelta::DebugWarningCapture capture;

    QVERIFY(!pPanel->Initialize());
    QCOMPARE(capture.Texts().last(), QStringLiteral("pStandardItemModel为空"));
    QVERIFY(Splitter(*pPanel));
    QCOMPARE(Splitter(*pPanel)->count(), 2);
    QVERIFY(pPanel->layout());
    QVERIFY(QObject::disconnect(SchemePage(*pPanel), SIGNAL(OnClickTreeItem(int)), pPanel.get(),
                                SLOT(ClickTreeItem(int))));
}

// The keyframe tools come last: here the item change connection exists too, besides the tree
// click.
void TestRoamPanel::initializeWithoutKeyframeToolsKeepsWhatWasBuilt()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    ScopedCreationFailure failure("quilo::CKeyframeToolsWidget");
    pelta::DebugWarningCapture capture;

    QVERIFY(!pPanel->Initialize());
    QCOMPARE(capture.Texts().last(), QStringLiteral("pKeyframeTool为空"));
    QVERIFY(Splitter(*pPanel));
    QCOMPARE(Splitter(*pPanel)->count(), 2);
    QVERIFY(pPanel->layout());
    CRoamSchemeManagerPage *pSchemePage = SchemePage(*pPanel);
    QVERIFY(QObject::disconnect(pSchemePage, SIGNAL(OnClickTreeItem(int)), pPanel.get(),
                                SLOT(ClickTreeItem(int))));
    QVERIFY(QObject::disconnect(pSchemePage->GetTreeModel(), &QStandardItemModel::itemChanged,
                                pPanel.get(), nullptr));
}

void TestRoamPanel::wheelEventReachesTheTreeView()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    pPanel->Initialize();
    QTreeView *pTreeView = SchemePage(*pPanel)->GetTreeView();
    QVERIFY(pTreeView);

    WheelCounter counter;
    pTreeView->installEventFilter(&counter);
    QWheelEvent event = MakeWheelEvent();
    pelta::DebugWarningCapture capture;
    pPanel->SendWheelEvent(&event);
    // Read straight after the call, so delivery must be synchronous, and exactly one event may
    // arrive.
    QCOMPARE(counter.count, 1);
    QVERIFY(capture.Texts().isEmpty());
}

void TestRoamPanel::wheelEventWithoutTreeViewGoesNowhere()
{
    OpenUiDocument document;
    auto pPanel = MakePanel(&document);
    {
        // The inner scope ends the injected failure once Initialize has run, so it can't affect
        // the steps after it.
        ScopedCreationFailure failure("QTreeView");
        pPanel->Initialize();
    }
    QCOMPARE(SchemePage(*pPanel)->GetTreeView(), nullptr);
    QWheelEvent event = MakeWheelEvent();
    pelta::DebugWarningCapture capture;

    pPanel->SendWheelEvent(&event);
    // A missing tree view is passed over silently, whereas a missing scheme page posts a warning.
    QVERIFY(capture.Texts().isEmpty());
}

// Creates the QApplication that widgets need before running the tests. The moc include after it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRoamPanel)
#include "tst_roampanel.moc"

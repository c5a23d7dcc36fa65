// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "RoamPanel.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "TestSupport.h"

#include <pelta/DebugMessageMgr.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <memory>
#include <optional>

using namespace quilo;

namespace {

using testsupport::GanttRows;
using testsupport::MakeShownPanel;
using testsupport::MessageBoxDriver;
using testsupport::SameColour;
using testsupport::SchemePage;
using testsupport::ShownBox;

// Data role under which a tree row keeps the name of its scheme, apart from the text it shows. The
// two can differ: after an edit that reaches no scheme in the store, the text reads "S" while this
// role still gives "P". The number has to match the role the rows use, or data() yields another
// value and the comparison fails.
constexpr int kSchemeNameRole = Qt::UserRole + 1;
// A narrow literal, so the tests turn it into a QString with fromUtf8. That gives the right
// characters only when the compiler's execution character set is UTF-8; the same goes for the text
// below.
constexpr char kTitle[] = "提示";
constexpr char kEmptyNameText[] = "方案名不能为空!";

// The row highlight RGBA (204, 232, 255, 179) painted over the chart's white.
const QColor kHighlightOverWhite(219, 239, 255);

// The quotes belong to the question. A single arg call fills the one placeholder and does not look
// into the inserted name, so markup or percent signs in a name come out as they are; abc gives
// 是否删除"abc".
QString DeleteQuestion(const QString &name)
{
    return QStringLiteral("是否删除\"%1\"").arg(name);
}

QString NameTakenText(const QString &name)
{
    return QStringLiteral("\"%1\"和已有的方案名字重复").arg(name);
}

// A store that counts the calls the commands make to it.
class CountingStore : public testsupport::ScopedStore
{
public:
    std::shared_ptr<CRoamScheme> Create(const QString &name) override
    {
        ++calls;
        return ScopedStore::Create(name);
    }
    // Const in the base class, so the count it raises has to be mutable.
    bool CheckName(const QString &name) const override
    {
        ++calls;
        return ScopedStore::CheckName(name);
    }
    std::shared_ptr<CRoamScheme> Item(const QString &name) override
    {
        ++calls;
        return ScopedStore::Item(name);
    }
    void Remove(const QString &name) override
    {
        ++calls;
        ScopedStore::Remove(name);
    }

    // Reads through Items, which is not one of the counted overrides, and keeps the order of the
    // store. A null entry becomes "<null>", so it shows up as a difference in the failure text
    // instead of being dereferenced.
    QStringList Names() const
    {
        std::vector<std::shared_ptr<CRoamScheme>> schemes;
        Items(schemes);
        QStringList names;
        for (const auto &pScheme : schemes)
            names.append(pScheme ? pScheme->GetName() : QStringLiteral("<null>"));
        return names;
    }

    // Tests set this back to 0 once the panel is built, so that what they compare afterwards comes
    // from the command alone and not from filling the panel.
    mutable int calls = 0;
};

// A roam panel built and filled from the installed store, shown.
QTreeView *TreeView(CRoamPanel &panel)
{
    return SchemePage(panel)->GetTreeView();
}

QStandardItemModel *TreeModel(CRoamPanel &panel)
{
    return SchemePage(panel)->GetTreeModel();
}

// The panel must have a CKeyframeManagerPage among its children: findChild gives null otherwise,
// and the result is used at once.
CGanttChartWidget *GanttChart(CRoamPanel &panel)
{
    return panel.findChild<CKeyframeManagerPage *>()->GetGanttChartWidget();
}

// The three-way agreement the commands keep, with the store holding names in
// this order. Returns what is wrong, or an empty string.
QString CheckInvariant(CRoamPanel &panel, const CountingStore &store, const QStringList &names)
{
    // The store comes first, so that the panel is then compared with a store known to hold the
    // expected schemes. The comparison is ordered: P, Q does not equal Q, P.
    if (store.Names() != names)
        return QStringLiteral("store holds [%1], expected [%2]")
            .arg(store.Names().join(QLatin1String(", ")), names.join(QLatin1String(", ")));
    return testsupport::PanelDisagreement(panel);
}

// The current tree row is nCurrent (-1: none) and only Gantt row nHighlighted
// (-1: none) is highlighted. Returns what is wrong, or an empty string.
QString CheckCurrent(CRoamPanel &panel, int nCurrent, int nHighlighted)
{
    const QModelIndex current = TreeView(panel)->currentIndex();
    // An invalid index counts as -1, the number callers pass when they expect no current row.
    const int nActual = current.isValid() ? current.row() : -1;
    if (nActual != nCurrent)
        return QStringLiteral("current row is %1, expected %2").arg(nActual).arg(nCurrent);
    const QList<CGanttChartRowWidget *> rows = GanttRows(panel);
    // Each row is held against i == nHighlighted, so the rows that must not be highlighted are
    // checked too. With 1 expected among three rows, rows 0 and 2 have to be off; with -1 no index
    // matches and all of them have to be off.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i]->HasFlags(GanttRowFlag::Highlighted) != (i == nHighlighted))
            return QStringLiteral("Gantt row %1 is %2highlighted, expected only row %3")
                .arg(i)
                .arg(rows[i]->HasFlags(GanttRowFlag::Highlighted) ? QString()
                                                                  : QStringLiteral("not "))
                .arg(nHighlighted);
    }
    return QString();
}

// Clicks a tree row in the middle of its visual rectangle, as a user does.
void ClickRow(CRoamPanel &panel, int nRow)
{
    QTreeView *pView = TreeView(panel);
    // visualRect answers in viewport coordinates, which is why the click goes to the viewport and
    // not to the view. The panel has to be shown and the row scrolled into sight, since a row
    // without a visible rectangle has no middle to click.
    const QRect rect = pView->visualRect(TreeModel(panel)->index(nRow, 0));
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// QVERIFY2 returns from this helper only. A missing button is recorded as a failure of the running
// test, but the test itself goes on with its next statement.
void ClickToolButton(CRoamPanel &panel, const char *objectName)
{
    auto *pButton = panel.findChild<QPushButton *>(QLatin1String(objectName));
    QVERIFY2(pButton, objectName);
    QTest::mouseClick(pButton, Qt::LeftButton, Qt::NoModifier, pButton->rect().center());
}

// Renames tree row nRow in place as a user does: opens the editor, replaces
// its text and presses Enter.
void EditRowInPlace(CRoamPanel &panel, int nRow, const QString &text)
{
    // Makes the row current from code, not by a click, and that leaves the Gantt highlight where
    // it was. Tests that edit row 1 of a fresh panel therefore expect current row 1 and
    // highlighted row 0.
    QTreeView *pView = TreeView(panel);
    const QModelIndex index = TreeModel(panel)->index(nRow, 0);
    pView->setCurrentIndex(index);
    pView->edit(index);
    // indexWidget also returns the editor that edit() has just opened for the index. The cast
    // gives null when no editor opened or when it is not a line edit, and the check below then
    // ends the helper.
    auto *pEditor = qobject_cast<QLineEdit *>(pView->indexWidget(index));
    QVERIFY2(pEditor, "no line editor opened on the row");
    pEditor->selectAll();
    // Emptying the editor with its own key press matters when text is empty: keyClicks then sends
    // nothing, and without this step the old name would be committed.
    QTest::keyClick(pEditor, Qt::Key_Delete);
    QTest::keyClicks(pEditor, text);
    QTest::keyClick(pEditor, Qt::Key_Return);
    // The delegate commits the text and closes the editor from a queued call.
    QPointer<QLineEdit> pClosing = pEditor;
    // The wait runs the event loop, so the queued commit happens in here and with it whatever the
    // rename sets off. Callers can look at boxes, warnings and store as soon as this returns. The
    // editor may be hidden first and destroyed later, so either one ends the wait.
    QTRY_VERIFY(pClosing.isNull() || !pClosing->isVisible());
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here that
// is the test, so a failed state ends it at the line that asked. The preprocessor splits arguments
// at commas outside parentheses, so a list of several names needs an extra pair, as in
// (QStringList{"P", "Q"}), while QStringList{"P"} does not.
#define VERIFY_STATE(panel, store, names, current, highlighted)                                    \
    do {                                                                                           \
        const QString invariant_ = CheckInvariant((panel), (store), (names));                      \
        QVERIFY2(invariant_.isEmpty(), qPrintable(invariant_));                                    \
        const QString current_ = CheckCurrent((panel), (current), (highlighted));                  \
        QVERIFY2(current_.isEmpty(), qPrintable(current_));                                        \
    } while (false)

} // namespace

// Drives the add, delete, rename and click commands of a shown roam panel, then checks that store,
// tree and chart still agree. The tests build store, document and panel as locals in that order,
// so the panel is destroyed first and the store outlives it. Where a message box may appear, the
// MessageBoxDriver is created before the command, since a modal box holds the command until it is
// answered. A DebugWarningCapture is likewise set up just before the command whose warnings are
// compared.
class TestSchemeCommands : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void addingToAnEmptyTreeMakesOneCurrentHighlightedRow();
    void addingTwiceAppendsTwoRowsAndHighlightsOnlyTheSecond();
    void addingWithoutWhatItNeedsWarnsAndChangesNothing_data();
    void addingWithoutWhatItNeedsWarnsAndChangesNothing();

    void deletingAfterYesMakesTheNeighbourCurrent_data();
    void deletingAfterYesMakesTheNeighbourCurrent();
    void deletingTheOnlySchemeLeavesTreeAndChartEmpty();
    void removeWithoutCurrentRowAsksNothing();
    void answeringNoChangesNothing();
    void confirmationNamesTheSchemeInQuotes();
    void schemeNamesAreShownAsPlainText_data();
    void schemeNamesAreShownAsPlainText();
    void deletingWithoutAStoreAsksNothing();
    void deletingARowThatIsNoSchemeRowKeepsEverything();

    void renamingToABlankNameRestoresTheOldName_data();
    void renamingToABlankNameRestoresTheOldName();
    void renamingToAnotherSchemesNameRestoresTheOldNameAfterYes();
    void takenMarkupNameIsShownAsPlainText();
    void endingAnEditUnchangedDoesNothing();
    void changingOtherDataOfARowDoesNothing();
    void renamingKeepsLeadingBlanks();
    void renamingASchemeTheStoreNoLongerHoldsLeavesTheEditedText();

    void clickingRowOneOfThreeHighlightsOnlyTheSecondGanttRow();
    void clickingShowsTheHighlightOnlyOnThePickedRow();
    void clickingPastARowThatIsNoSchemeRowHighlightsThePickedRow();
};

// Qt Test calls this after each test function and each data row. The locals of the test are gone
// by then, so a window still open here was left behind by the panel or by a message box.
void TestSchemeCommands::cleanup()
{
    VERIFY_NO_WINDOW_LEFT();
}

void TestSchemeCommands::addingToAnEmptyTreeMakesOneCurrentHighlightedRow()
{
    CountingStore store;
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    VERIFY_STATE(*pPanel, store, QStringList(), -1, -1);

    MessageBoxDriver driver;
    ClickToolButton(*pPanel, "AddAnimationBtn");

    // The panel picks the name of a new scheme, so the test does not expect a given one, only that
    // there is one and that it is not empty.
    QCOMPARE(store.Names().size(), 1);
    QVERIFY(!store.Names().first().isEmpty());
    // The expected names are read from the store itself, so this call is about the tree and the
    // chart following the store, and about the new row 0 being current and highlighted.
    VERIFY_STATE(*pPanel, store, store.Names(), 0, 0);
    QCOMPARE(driver.boxes.size(), 0);
}

void TestSchemeCommands::addingTwiceAppendsTwoRowsAndHighlightsOnlyTheSecond()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"), {1.0});
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);

    pPanel->OnAddScheme();
    const QStringList afterFirst = store.Names();
    QCOMPARE(afterFirst.size(), 2);
    VERIFY_STATE(*pPanel, store, afterFirst, 1, 1);

    pPanel->OnAddScheme();
    const QStringList names = store.Names();
    QCOMPARE(names.size(), 3);
    // The second add must append: the names present before it keep their places, and the new one
    // lands on row 2. The next check asks that the two generated names differ, since a name
    // identifies a scheme in the store.
    QCOMPARE(names.mid(0, 2), afterFirst);
    QVERIFY(names[1] != names[2]);
    VERIFY_STATE(*pPanel, store, names, 2, 2);
}

// What the panel lacks when asked to add a scheme.
enum class Missing { OpenDocument, Store, UiDocument };
// addColumn and QFETCH pass the value through a QVariant, which needs the enum as a metatype. The
// macro has to stand outside of namespaces and ahead of its first use.
Q_DECLARE_METATYPE(Missing)

void TestSchemeCommands::addingWithoutWhatItNeedsWarnsAndChangesNothing_data()
{
    QTest::addColumn<Missing>("missing");
    QTest::addColumn<QStringList>("names"); // the store's schemes, before and after
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("current"); // current and highlighted row after
    // Here and in the next row P was already current when the command ran, so row 0 has to stay
    // current and highlighted after the refusal.
    QTest::newRow("a UI document without an open document")
        << Missing::OpenDocument << QStringList{"P"} << QStringLiteral("pDoc为空") << 0;
    QTest::newRow("no store installed")
        << Missing::Store << QStringList{"P"} << QStringLiteral("pRoamSchemeManager为空") << 0;
    // The store is empty in this case, so there is no row that could be current or highlighted and
    // both are expected as -1.
    QTest::newRow("a panel without UI document warns instead of crashing")
        << Missing::UiDocument << QStringList() << QStringLiteral("m_pUIDoc为空") << -1;
}

void TestSchemeCommands::addingWithoutWhatItNeedsWarnsAndChangesNothing()
{
    QFETCH(Missing, missing);
    QFETCH(QStringList, names);
    QFETCH(QString, warning);
    QFETCH(int, current);
    CountingStore store;
    for (const QString &name : names)
        store.AddScheme(name);
    testsupport::OpenUiDocument openDocument;
    // A UI document that exists but has no open document behind it, as opposed to the null pointer
    // of the UiDocument case, which neither branch below replaces.
    pelta::UiDocument noDocument(nullptr);
    pelta::IUiDocument *pUIDoc = nullptr;
    if (missing == Missing::OpenDocument)
        pUIDoc = &noDocument;
    else if (missing == Missing::Store)
        pUIDoc = &openDocument;
    auto pPanel = MakeShownPanel(pUIDoc);
    // Begins after the panel is built, so warnings from filling it are not compared with the one
    // the command is expected to give.
    pelta::DebugWarningCapture warnings;
    {
        // The optional lets one block serve all three cases: the store is taken away only in the
        // Store case, and the end of the block brings it back before the state is checked.
        std::optional<testsupport::ScopedNoStore> noStore;
        if (missing == Missing::Store)
            noStore.emplace();
        pPanel->OnAddScheme();
    }

    QCOMPARE(warnings.Texts(), QStringList{warning});
    VERIFY_STATE(*pPanel, store, names, current, current);
}

void TestSchemeCommands::deletingAfterYesMakesTheNeighbourCurrent_data()
{
    QTest::addColumn<int>("nDeleted");          // current row when remove is pressed
    QTest::addColumn<QStringList>("remaining"); // store, tree and chart afterwards
    QTest::addColumn<int>("nCurrent");          // current and highlighted row afterwards

    // The row before the deleted one becomes current, or row 0 when there is none before it.
    // Deleting 0 leaves Q, once row 1, on row 0; deleting 1 gives 0; deleting 2 gives 1.
    QTest::newRow("first of three makes the former second current")
        << 0 << QStringList{"Q", "R"} << 0;
    QTest::newRow("middle of three makes the first current") << 1 << QStringList{"P", "R"} << 0;
    QTest::newRow("last of three makes the second current") << 2 << QStringList{"P", "Q"} << 1;
}

void TestSchemeCommands::deletingAfterYesMakesTheNeighbourCurrent()
{
    QFETCH(int, nDeleted);
    QFETCH(QStringList, remaining);
    QFETCH(int, nCurrent);
    CountingStore store;
    store.AddScheme(QStringLiteral("P"), {0.5});
    store.AddScheme(QStringLiteral("Q"), {1.0, 2.0});
    store.AddScheme(QStringLiteral("R"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    // The click both selects and highlights the row, and the check that follows pins this down, so
    // that a wrong row afterwards can be blamed on the delete.
    ClickRow(*pPanel, nDeleted);
    VERIFY_STATE(*pPanel, store, (QStringList{"P", "Q", "R"}), nDeleted, nDeleted);
    // A QPointer turns null when its widget is destroyed. Taken before the delete, it tells a
    // destroyed Gantt row from one that was merely hidden or taken out of the layout.
    QPointer<CGanttChartRowWidget> pDeletedRow = GanttRows(*pPanel).at(nDeleted);

    MessageBoxDriver driver({QMessageBox::Yes});
    pelta::DebugWarningCapture warnings;
    ClickToolButton(*pPanel, "RemoveAnimationBtn");

    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(driver.boxes.first().text, DeleteQuestion(QStringList({"P", "Q", "R"}).at(nDeleted)));
    QVERIFY(pDeletedRow.isNull());
    VERIFY_STATE(*pPanel, store, remaining, nCurrent, nCurrent);
    QCOMPARE(warnings.Texts(), QStringList());
}

void TestSchemeCommands::deletingTheOnlySchemeLeavesTreeAndChartEmpty()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"), {1.0});
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    VERIFY_STATE(*pPanel, store, QStringList{"P"}, 0, 0);

    MessageBoxDriver driver({QMessageBox::Yes});
    pelta::DebugWarningCapture warnings;
    pPanel->OnDeleteScheme();

    QCOMPARE(driver.boxes.size(), 1);
    // No neighbour is left to become current, and the panel reports the missing tree item with the
    // same words as when remove is pressed without a current row. The warning is expected here
    // although the delete itself went through.
    QCOMPARE(warnings.Texts(), QStringList{"pRoamTreeItem为空。"});
    VERIFY_STATE(*pPanel, store, QStringList(), -1, -1);
}

void TestSchemeCommands::removeWithoutCurrentRowAsksNothing()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    store.AddScheme(QStringLiteral("Q"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    // Drops the current row that filling the panel had set. This is done from code and not by a
    // click, so the chart is not told.
    TreeView(*pPanel)->setCurrentIndex(QModelIndex());
    store.calls = 0;

    MessageBoxDriver driver;
    pelta::DebugWarningCapture warnings;
    ClickToolButton(*pPanel, "RemoveAnimationBtn");

    QCOMPARE(driver.boxes.size(), 0);
    QCOMPARE(warnings.Texts(), QStringList{"pRoamTreeItem为空。"});
    // The command has to stop at the missing row, before it turns to the store.
    QCOMPARE(store.calls, 0);
    // The highlight stays on the row LoadData made current.
    VERIFY_STATE(*pPanel, store, (QStringList{"P", "Q"}), -1, 0);
}

void TestSchemeCommands::answeringNoChangesNothing()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    store.AddScheme(QStringLiteral("Q"), {1.0});
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    ClickRow(*pPanel, 1);
    // The widgets themselves are kept and compared by pointer later. Equal lists mean that the
    // chart was left alone, not rebuilt with rows that look the same.
    const QList<CGanttChartRowWidget *> rowsBefore = GanttRows(*pPanel);
    store.calls = 0;

    MessageBoxDriver driver({QMessageBox::No});
    pelta::DebugWarningCapture warnings;
    pPanel->OnDeleteScheme();

    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(store.calls, 0);
    QCOMPARE(warnings.Texts(), QStringList());
    QCOMPARE(GanttRows(*pPanel), rowsBefore);
    VERIFY_STATE(*pPanel, store, (QStringList{"P", "Q"}), 1, 1);
}

void TestSchemeCommands::confirmationNamesTheSchemeInQuotes()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("abc"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);

    // Row 0 is already current after filling, so no click is needed. Answering No keeps the
    // scheme; the test is about the box alone.
    MessageBoxDriver driver({QMessageBox::No});
    pPanel->OnDeleteScheme();

    QCOMPARE(driver.boxes.size(), 1);
    const ShownBox box = driver.boxes.first();
    // Spelled out rather than built with DeleteQuestion, so that the helper the other tests rely
    // on is itself held against the literal text.
    QCOMPARE(box.text, QStringLiteral("是否删除\"abc\""));
    QCOMPARE(box.title, QString::fromUtf8(kTitle));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.parent, pPanel.get());
}

void TestSchemeCommands::schemeNamesAreShownAsPlainText_data()
{
    QTest::addColumn<QString>("name"); // a scheme name that reads as markup

    QTest::newRow("image tag") << QStringLiteral("<img src=x>");
    QTest::newRow("link") << QStringLiteral("<a href=x>x</a>");
    // Read as rich text this would show a bold a&b. As plain text the tags and the entity stay
    // visible, just as the user typed the name.
    QTest::newRow("bold with entity") << QStringLiteral("<b>a&amp;b</b>");
}

void TestSchemeCommands::schemeNamesAreShownAsPlainText()
{
    QFETCH(QString, name);
    CountingStore store;
    store.AddScheme(name);
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);

    MessageBoxDriver driver({QMessageBox::Yes});
    pPanel->OnDeleteScheme();

    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(driver.boxes.first().text, DeleteQuestion(name));
    // Comparing the text is not enough, because a message box returns the raw string even when it
    // renders it as markup, and its default format guesses from the content. So the format of the
    // box and that of the label that draws it are both checked.
    QCOMPARE(driver.boxes.first().textFormat, Qt::PlainText);
    QCOMPARE(driver.boxes.first().labelFormat, Qt::PlainText);
    VERIFY_STATE(*pPanel, store, QStringList(), -1, -1);
}

void TestSchemeCommands::deletingWithoutAStoreAsksNothing()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    MessageBoxDriver driver;
    pelta::DebugWarningCapture warnings;
    {
        // The store is away for the length of the command only. The panel was filled before, so it
        // has a current row, and the missing store alone must keep the question from being asked.
        testsupport::ScopedNoStore noStore;
        pPanel->OnDeleteScheme();
    }

    QCOMPARE(driver.boxes.size(), 0);
    QCOMPARE(warnings.Texts(), QStringList{"pRoamSchemeManager为空"});
    VERIFY_STATE(*pPanel, store, QStringList{"P"}, 0, 0);
}

void TestSchemeCommands::deletingARowThatIsNoSchemeRowKeepsEverything()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    // An ordinary item with the same text as the real scheme. Nothing may be removed on the
    // strength of the text: the command has to notice that the item is not one of its own kind.
    auto *pPlainItem = new QStandardItem(QStringLiteral("P"));
    // The model takes ownership of the item, so the test does not delete it.
    TreeModel(*pPanel)->appendRow(pPlainItem);
    TreeView(*pPanel)->setCurrentIndex(pPlainItem->index());
    store.calls = 0;

    MessageBoxDriver driver({QMessageBox::Yes});
    pelta::DebugWarningCapture warnings;
    pPanel->OnDeleteScheme();

    // The question is still asked for such a row. The refusal comes after the Yes, with a warning
    // and without a call to the store.
    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(warnings.Texts(), QStringList{"pCurRoamTreeItem为空。"});
    QCOMPARE(store.calls, 0);
    QCOMPARE(store.Names(), QStringList{"P"});
    // Two tree rows face one scheme and one Gantt row, so the agreement that VERIFY_STATE asks for
    // does not hold here, and the three are checked one by one.
    QCOMPARE(TreeModel(*pPanel)->rowCount(), 2);
    QCOMPARE(GanttRows(*pPanel).size(), 1);
}

void TestSchemeCommands::renamingToABlankNameRestoresTheOldName_data()
{
    QTest::addColumn<QString>("typed"); // what the user leaves in the editor

    // Blanks alone count as no name, though the text is not empty. Blanks in front of other
    // characters are kept, as renamingKeepsLeadingBlanks shows.
    QTest::newRow("three spaces") << QStringLiteral("   ");
    QTest::newRow("empty") << QString();
}

void TestSchemeCommands::renamingToABlankNameRestoresTheOldName()
{
    QFETCH(QString, typed);
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    store.AddScheme(QStringLiteral("Q"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    store.calls = 0;

    MessageBoxDriver driver({QMessageBox::Ok});
    EditRowInPlace(*pPanel, 1, typed);

    // Putting the old name back changes the item once more. Exactly one box means that this second
    // change is not taken for another rename.
    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(driver.boxes.first().text, QString::fromUtf8(kEmptyNameText));
    QCOMPARE(driver.boxes.first().title, QString::fromUtf8(kTitle));
    QCOMPARE(driver.boxes.first().icon, QMessageBox::Information);
    QCOMPARE(driver.boxes.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(driver.boxes.first().parent, pPanel.get());
    // A blank name is turned down before the store is asked about it.
    QCOMPARE(store.calls, 0);
    VERIFY_STATE(*pPanel, store, (QStringList{"P", "Q"}), 1, 0);
}

void TestSchemeCommands::renamingToAnotherSchemesNameRestoresTheOldNameAfterYes()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    store.AddScheme(QStringLiteral("Q"));
    store.AddScheme(QStringLiteral("R"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);

    MessageBoxDriver driver({QMessageBox::Yes});
    EditRowInPlace(*pPanel, 2, QStringLiteral("P"));

    QCOMPARE(driver.boxes.size(), 1);
    const ShownBox box = driver.boxes.first();
    QCOMPARE(box.text, NameTakenText(QStringLiteral("P")));
    QCOMPARE(box.title, QString::fromUtf8(kTitle));
    QCOMPARE(box.icon, QMessageBox::Information);
    // Yes is the sole button, so the box informs and leaves no choice: the old name comes back
    // whatever the user would have preferred.
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    QCOMPARE(box.parent, pPanel.get());
    // R is back on row 2, which the edit made current, while the highlight is still on row 0 from
    // filling the panel.
    VERIFY_STATE(*pPanel, store, (QStringList{"P", "Q", "R"}), 2, 0);
}

void TestSchemeCommands::takenMarkupNameIsShownAsPlainText()
{
    const QString markup = QStringLiteral("<a href=x>x</a>");
    CountingStore store;
    store.AddScheme(markup);
    store.AddScheme(QStringLiteral("Q"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);

    MessageBoxDriver driver({QMessageBox::Yes});
    // The taken-name box quotes what the user typed, so it needs the same plain-text treatment as
    // the delete question.
    EditRowInPlace(*pPanel, 1, markup);

    QCOMPARE(driver.boxes.size(), 1);
    QCOMPARE(driver.boxes.first().text, NameTakenText(markup));
    QCOMPARE(driver.boxes.first().textFormat, Qt::PlainText);
    QCOMPARE(driver.boxes.first().labelFormat, Qt::PlainText);
    VERIFY_STATE(*pPanel, store, (QStringList{markup, "Q"}), 1, 0);
}

void TestSchemeCommands::endingAnEditUnchangedDoesNothing()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    store.calls = 0;

    MessageBoxDriver driver;
    pelta::DebugWarningCapture warnings;
    // The helper empties the editor and types P again, so this is a commit of equal text and not a
    // cancelled edit. It must not ask the store whether P is free, since P is held by this very
    // row.
    EditRowInPlace(*pPanel, 0, QStringLiteral("P"));

    QCOMPARE(driver.boxes.size(), 0);
    QCOMPARE(store.calls, 0);
    QCOMPARE(warnings.Texts(), QStringList());
    VERIFY_STATE(*pPanel, store, QStringList{"P"}, 0, 0);
}

void TestSchemeCommands::changingOtherDataOfARowDoesNothing()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    // itemChanged names the item but not what changed in it, so a tool tip arrives the same way as
    // a new name. A handler has to compare names to tell the two apart.
    QSignalSpy changes(TreeModel(*pPanel), &QStandardItemModel::itemChanged);
    store.calls = 0;

    MessageBoxDriver driver;
    TreeModel(*pPanel)->item(0)->setToolTip(QStringLiteral("tip"));

    // Proves that the signal was sent. Without it, the absence of boxes and store calls would say
    // nothing about how the change is handled.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(driver.boxes.size(), 0);
    QCOMPARE(store.calls, 0);
    VERIFY_STATE(*pPanel, store, QStringList{"P"}, 0, 0);
}

void TestSchemeCommands::renamingKeepsLeadingBlanks()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    store.AddScheme(QStringLiteral("Q"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);

    MessageBoxDriver driver;
    EditRowInPlace(*pPanel, 0, QStringLiteral(" abc"));

    QCOMPARE(driver.boxes.size(), 0);
    // Looked up with the blank in front: the name reaches the store as typed, not trimmed.
    QVERIFY(store.Item(QStringLiteral(" abc")));
    VERIFY_STATE(*pPanel, store, (QStringList{" abc", "Q"}), 0, 0);
}

void TestSchemeCommands::renamingASchemeTheStoreNoLongerHoldsLeavesTheEditedText()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    // Empties the store without telling the panel, so the tree still shows a row for P that has no
    // scheme behind it.
    store.Clear();

    MessageBoxDriver driver;
    pelta::DebugWarningCapture warnings;
    EditRowInPlace(*pPanel, 0, QStringLiteral("S"));

    QCOMPARE(driver.boxes.size(), 0);
    QCOMPARE(warnings.Texts(), QStringList());
    QStandardItem *pItem = TreeModel(*pPanel)->item(0);
    // The typed text stays while the role keeps P, so the row goes on naming the scheme it was
    // made for. VERIFY_STATE is left out because the panel and the emptied store cannot agree.
    QCOMPARE(pItem->text(), QStringLiteral("S"));
    QCOMPARE(pItem->data(kSchemeNameRole).toString(), QStringLiteral("P"));
}

void TestSchemeCommands::clickingRowOneOfThreeHighlightsOnlyTheSecondGanttRow()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"), {1.0});
    store.AddScheme(QStringLiteral("Q"), {2.0});
    store.AddScheme(QStringLiteral("R"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    // Row 0 starts out highlighted, so the click on row 1 has to switch one highlight off as well
    // as another on.
    VERIFY_STATE(*pPanel, store, (QStringList{"P", "Q", "R"}), 0, 0);
    const QList<CGanttChartRowWidget *> rowsBefore = GanttRows(*pPanel);
    store.calls = 0;

    ClickRow(*pPanel, 1);

    QCOMPARE(GanttRows(*pPanel), rowsBefore);
    QCOMPARE(store.calls, 0);
    VERIFY_STATE(*pPanel, store, (QStringList{"P", "Q", "R"}), 1, 1);
    // Picking a scheme marks its row and must not hide the rows of the others.
    for (CGanttChartRowWidget *pRow : rowsBefore)
        QVERIFY(pRow->isVisible());
}

void TestSchemeCommands::clickingShowsTheHighlightOnlyOnThePickedRow()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    store.AddScheme(QStringLiteral("Q"));
    store.AddScheme(QStringLiteral("R"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    // Waits until the window is on screen, so that the rows have their final places before
    // positions and pixels are read.
    QVERIFY(QTest::qWaitForWindowExposed(pPanel.get()));

    ClickRow(*pPanel, 2);

    CGanttChartWidget *pChart = GanttChart(*pPanel);
    // Looks at the painted picture and not at the flags, which the test above covers. A row's
    // centre is used directly as a pixel position, so this counts on the rows being placed in the
    // chart's own coordinates and on one image pixel per widget pixel.
    const QImage image = pChart->grab().toImage();
    const QList<CGanttChartRowWidget *> rows = GanttRows(*pPanel);
    for (int i = 0; i < rows.size(); ++i) {
        const QPoint point = rows[i]->geometry().center();
        const QColor colour = image.pixelColor(point);
        // White shows through the highlight with a weight of 255 - 179 = 76. Red is (204 * 179 +
        // 255 * 76) / 255, about 219, green comes to 239 the same way, and blue stays 255.
        const QColor expected = i == 2 ? kHighlightOverWhite : QColor(Qt::white);
        QVERIFY2(SameColour(colour, expected),
                 qPrintable(QStringLiteral("Gantt row %1: pixel (%2, %3) is %4, expected %5")
                                .arg(i)
                                .arg(point.x())
                                .arg(point.y())
                                .arg(colour.name(), expected.name())));
    }
}

void TestSchemeCommands::clickingPastARowThatIsNoSchemeRowHighlightsThePickedRow()
{
    CountingStore store;
    store.AddScheme(QStringLiteral("P"));
    store.AddScheme(QStringLiteral("Q"));
    testsupport::OpenUiDocument doc;
    auto pPanel = MakeShownPanel(&doc);
    // The tree now reads P, X, Q while the chart has rows for P and Q alone. Tree row 2 belongs to
    // Gantt row 1, so a click cannot use the tree row number as the chart's row number.
    TreeModel(*pPanel)->insertRow(1, new QStandardItem(QStringLiteral("X")));
    pelta::DebugWarningCapture warnings;

    ClickRow(*pPanel, 2);

    // One warning, for the one row that is not a scheme row; it is passed over and the search goes
    // on to Q.
    QCOMPARE(warnings.Texts(), QStringList{"pCurTreeItem为空。"});
    const QList<CGanttChartRowWidget *> rows = GanttRows(*pPanel);
    QCOMPARE(rows.size(), 2);
    QVERIFY(!rows[0]->HasFlags(GanttRowFlag::Highlighted));
    QVERIFY(rows[1]->HasFlags(GanttRowFlag::Highlighted));
}

// Widgets need a QApplication, which this main function creates before it runs the tests.
QTEST_MAIN(TestSchemeCommands)
#include "tst_schemecommands.moc"

// SPDX-License-Identifier: BSD-3-Clause
#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamPanel.h"
#include "RoamPanelEvent.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "RoamWidgetUtils.h"
#include "TestSupport.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace quilo;

namespace {

using Selection = std::map<QString, std::vector<double>>;

constexpr int kSchemeNameRole = Qt::UserRole + 1;
// The look of a selected marker, inside its outline.
constexpr QColor kSelectedFill(255, 170, 0);
constexpr QColor kMarkerBlue(82, 145, 221);

// Counts the selection broadcasts and what the selection was at each.
class SelectionHandler : public RoamPanelEventHandlerBase
{
public:
    // Writes the keyframe a capture asks for, as a host writes its view's camera.
    bool CreateKeyFrame(CRoamScheme *pRoamScheme, double time) override
    {
        return CRoamSchemeManager::GetInstance()->SetKeyframe(pRoamScheme->GetName(), time,
                                                              CameraPositionParam());
    }
    bool OnKeyframeSelectionChanged() override
    {
        seen.push_back(RoamWidgetUtils::GetSelectedKeyframes());
        return true;
    }
    std::vector<Selection> seen;
};

// P with keyframes at 1, 2 and 3 s, Q at 0.5 and 2 s, R without keyframes: a host window with
// the roam panel, editing on unless asked otherwise, P current.
class Fixture
{
public:
    explicit Fixture(bool editing = true)
    {
        store.AddScheme(QStringLiteral("P"), {1.0, 2.0, 3.0});
        store.AddScheme(QStringLiteral("Q"), {0.5, 2.0});
        store.AddScheme(QStringLiteral("R"));
        host.Window().resize(1000, 400);
        host.Window().show();
        RoamWidgetUtils::ShowRoamPanel(&document);
        panel = RoamWidgetUtils::GetRoamPanel();
        if (editing)
            RoamWidgetUtils::SetKeyframeEditingEnabled(true);
        RoamWidgetUtils::GetRoamPanelEvent()->AddHandler(&handler);
        exposed = QTest::qWaitForWindowExposed(&host.Window());
    }

    CKeyframeManagerPage *Page() const { return panel->findChild<CKeyframeManagerPage *>(); }
    QStandardItemModel *Model() const
    {
        return panel->findChild<CRoamSchemeManagerPage *>()->GetTreeModel();
    }
    CGanttChartRowWidget *Row(const QString &name) const
    {
        for (int i = 0; i < Model()->rowCount(); ++i) {
            auto *pItem = dynamic_cast<CRoamTreeItem *>(Model()->item(i));
            if (pItem && pItem->data(kSchemeNameRole).toString() == name)
                return pItem->GetGanttChartRowWidget();
        }
        return nullptr;
    }
    CKeyframeWidget *Marker(const QString &name, double time) const
    {
        CGanttChartRowWidget *pRow = Row(name);
        return pRow ? pRow->FindKeyframeWidget(time) : nullptr;
    }
    // The chart as it shows, the markers on their rows.
    QImage Grab() const { return Page()->GetGanttChartWidget()->grab().toImage(); }
    // The centre of a marker in the chart's coordinates.
    QPoint Centre(const QString &name, double time) const
    {
        CKeyframeWidget *pMarker = Marker(name, time);
        return pMarker->mapTo(Page()->GetGanttChartWidget(), pMarker->rect().center());
    }
    QUndoStack *Stack() const { return RoamWidgetUtils::GetUndoStack(); }

    testsupport::ScopedHostWindow host;
    mutable testsupport::ScopedStore store;
    testsupport::OpenUiDocument document;
    SelectionHandler handler;
    CRoamPanel *panel = nullptr;
    bool exposed = false;
};

const QString P = QStringLiteral("P");
const QString Q = QStringLiteral("Q");

using Edit = std::function<void(Fixture &)>;

} // namespace

Q_DECLARE_METATYPE(Selection)
Q_DECLARE_METATYPE(Edit)

class TestKeyframeSelection : public QObject
{
    Q_OBJECT

private slots:
    void withoutAPanelNothingIsSelectedAndSettingIsRefused();
    void withEditingOffNothingIsSelectedAndSettingIsRefused();
    void settingSkipsUnknownKeyframes_data();
    void settingSkipsUnknownKeyframes();
    void everyChangeIsBroadcastOnceAndNoChangeNotAtAll();
    void selectionFollowsEdits_data();
    void selectionFollowsEdits();
    void turningEditingOffEmptiesTheSelectionAndSaysSo();
    void selectedMarkersAreDrawnApart();
};

void TestKeyframeSelection::withoutAPanelNothingIsSelectedAndSettingIsRefused()
{
    testsupport::ScopedHostWindow host;
    QVERIFY(RoamWidgetUtils::GetSelectedKeyframes().empty());
    QVERIFY(!RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0}}}));
}

void TestKeyframeSelection::withEditingOffNothingIsSelectedAndSettingIsRefused()
{
    Fixture fixture(false);
    QVERIFY(!RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0}}}));
    QVERIFY(RoamWidgetUtils::GetSelectedKeyframes().empty());
    QVERIFY(fixture.handler.seen.empty());
}

void TestKeyframeSelection::settingSkipsUnknownKeyframes_data()
{
    QTest::addColumn<Selection>("given");
    QTest::addColumn<Selection>("selected");

    QTest::newRow("times come back ascending")
        << Selection{{P, {3.0, 1.0}}} << Selection{{P, {1.0, 3.0}}};
    QTest::newRow("a time without a keyframe is skipped")
        << Selection{{P, {1.0, 1.5}}, {Q, {0.5}}} << Selection{{P, {1.0}}, {Q, {0.5}}};
    QTest::newRow("an unknown scheme is skipped")
        << Selection{{QStringLiteral("X"), {1.0}}, {Q, {2.0}}} << Selection{{Q, {2.0}}};
    QTest::newRow("a time given twice is selected once")
        << Selection{{P, {2.0, 2.0}}} << Selection{{P, {2.0}}};
    QTest::newRow("nothing known, nothing selected")
        << Selection{{P, {0.0}}, {QStringLiteral("R"), {1.0}}} << Selection{};
}

void TestKeyframeSelection::settingSkipsUnknownKeyframes()
{
    QFETCH(Selection, given);
    QFETCH(Selection, selected);
    Fixture fixture;

    QVERIFY(RoamWidgetUtils::SetSelectedKeyframes(given));

    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(), selected);
}

void TestKeyframeSelection::everyChangeIsBroadcastOnceAndNoChangeNotAtAll()
{
    Fixture fixture;

    RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0, 2.0}}, {Q, {0.5}}});
    RoamWidgetUtils::SetSelectedKeyframes({{P, {2.0, 1.0}}, {Q, {0.5}}});
    RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0}}});
    RoamWidgetUtils::SetSelectedKeyframes({});
    RoamWidgetUtils::SetSelectedKeyframes({});

    QCOMPARE(int(fixture.handler.seen.size()), 3);
    QCOMPARE(fixture.handler.seen[0], (Selection{{P, {1.0, 2.0}}, {Q, {0.5}}}));
    QCOMPARE(fixture.handler.seen[1], (Selection{{P, {1.0}}}));
    QCOMPARE(fixture.handler.seen[2], Selection{});
}

void TestKeyframeSelection::selectionFollowsEdits_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Selection>("selected");

    // Each starts from P 1 and 3 s and Q 2 s selected.
    QTest::newRow("a moved keyframe stays selected at its new time")
        << Edit([](Fixture &) { RoamWidgetUtils::MoveKeyframe(P, 3.0, 4.5); })
        << Selection{{P, {1.0, 4.5}}, {Q, {2.0}}};
    QTest::newRow("an undone move takes it back") << Edit([](Fixture &f) {
        RoamWidgetUtils::MoveKeyframe(P, 1.0, 0.25);
        f.Stack()->undo();
    }) << Selection{{P, {1.0, 3.0}}, {Q, {2.0}}};
    QTest::newRow("a keyframe not selected moving changes nothing")
        << Edit([](Fixture &) { RoamWidgetUtils::MoveKeyframe(P, 2.0, 2.5); })
        << Selection{{P, {1.0, 3.0}}, {Q, {2.0}}};
    QTest::newRow("a deleted keyframe leaves it") << Edit([](Fixture &f) {
        RoamWidgetUtils::SetTimeAndUpdate(3.0, false);
        QTest::mouseClick(testsupport::Button(f.Page(), "SnapBtn"), Qt::LeftButton);
    }) << Selection{{P, {1.0}}, {Q, {2.0}}};
    QTest::newRow("undoing the capture of a selected keyframe leaves it") << Edit([](Fixture &f) {
        f.panel->CreateKeyFrame(7.5);
        RoamWidgetUtils::SetSelectedKeyframes({{P, {7.5}}});
        f.Stack()->undo();
    }) << Selection{};
    QTest::newRow("a renamed scheme keeps its keyframes selected")
        << Edit([](Fixture &f) { f.Model()->item(0)->setText(QStringLiteral("P2")); })
        << Selection{{QStringLiteral("P2"), {1.0, 3.0}}, {Q, {2.0}}};
    QTest::newRow("a deleted scheme leaves it") << Edit([](Fixture &f) {
        testsupport::MessageBoxDriver driver({QMessageBox::Yes});
        RoamWidgetUtils::SetCurrentSchemeName(Q);
        f.panel->OnDeleteScheme();
    }) << Selection{{P, {1.0, 3.0}}};
}

void TestKeyframeSelection::selectionFollowsEdits()
{
    QFETCH(Edit, edit);
    QFETCH(Selection, selected);
    Fixture fixture;
    RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0, 3.0}}, {Q, {2.0}}});

    edit(fixture);

    QCOMPARE(RoamWidgetUtils::GetSelectedKeyframes(), selected);
    QCOMPARE(fixture.handler.seen.back(), selected);
}

void TestKeyframeSelection::turningEditingOffEmptiesTheSelectionAndSaysSo()
{
    Fixture fixture;
    RoamWidgetUtils::SetSelectedKeyframes({{P, {1.0}}});

    RoamWidgetUtils::SetKeyframeEditingEnabled(false);
    RoamWidgetUtils::SetKeyframeEditingEnabled(true);

    QVERIFY(RoamWidgetUtils::GetSelectedKeyframes().empty());
    QCOMPARE(int(fixture.handler.seen.size()), 2);
    QCOMPARE(fixture.handler.seen.back(), Selection{});
}

void TestKeyframeSelection::selectedMarkersAreDrawnApart()
{
    Fixture fixture;
    QVERIFY(fixture.exposed);
    RoamWidgetUtils::SetSelectedKeyframes({{P, {2.0}}, {Q, {0.5}}});

    const QImage image = fixture.Grab();

    const QPoint chosen[] = {fixture.Centre(P, 2.0), fixture.Centre(Q, 0.5)};
    for (const QPoint &centre : chosen)
        VERIFY_PIXEL_NEAR(image, centre.x(), centre.y(), kSelectedFill);
    const QPoint others[] = {fixture.Centre(P, 1.0), fixture.Centre(P, 3.0),
                             fixture.Centre(Q, 2.0)};
    for (const QPoint &centre : others)
        VERIFY_PIXEL_NEAR(image, centre.x(), centre.y(), kMarkerBlue);
}

QTEST_MAIN(TestKeyframeSelection)
#include "tst_keyframeselection.moc"

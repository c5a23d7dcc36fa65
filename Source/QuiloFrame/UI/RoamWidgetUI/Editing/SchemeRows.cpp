// SPDX-License-Identifier: BSD-3-Clause
#include "SchemeRows.h"

#include "GanttChartRowWidget.h"
#include "GanttChartWidget.h"
#include "KeyframeManagerPage.h"
#include "KeyframeWidget.h"
#include "RoamSchemeEditor.h"
#include "RoamSchemeManagerPage.h"
#include "RoamTreeItem.h"
#include "SpeedStrip.h"

#include <QuiloRoam/RoamScheme.h>
#include <pelta/DebugMessageMgr.h>

#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUuid>

#include <new>

namespace quilo {

namespace {
// Keeps two views of the scheme store in step: a tree with one item per scheme, and a Gantt chart
// whose rows hold a marker per keyframe. Editor signals arrive at slots that look the scheme up by
// name, change the widgets, and for keyframe changes then notify the speed strip. A tree item and
// its Gantt row point at each other, so a name leads to a row through the item, and a marker leads
// back to a name through its parent row. Names are matched on a data role of the column 0 item,
// not on its visible text. Until both pages are set, lookups find nothing and the slots change
// nothing.
constexpr int kSchemeNameRole = Qt::UserRole + 1;
// What the panel passes for every marker it builds from the store.
constexpr quint32 kKeyframeKind = 1;
constexpr bool kKeyframeTimeChangedFlag = false;

// A fresh random (version 4) id for a marker. QUuid::createUuid asks the system
// generator, which takes microseconds an id where the CPU's random instruction is
// slow: a fifth of filling 10,000 markers. The securely seeded global generator
// gives ids as unique, and nothing looks a marker up by its id.
QUuid NewKeyframeId()
{
    quint64 words[2];
    QRandomGenerator::global()->fillRange(words);
    // A copy of the 16 bytes fromRfc4122 needs. The byte order of the words does not matter, as
    // all bits are random.
    QByteArray bytes(reinterpret_cast<const char *>(words), int(sizeof words));
    // Only the high half of the byte is replaced: 0xAB becomes 0x0B, then 0x4B.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4: random
    // Only the top two bits are fixed: 0xFF becomes 0x3F, then 0xBF. With the version that leaves
    // 122 random bits.
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    return QUuid::fromRfc4122(bytes);
}

// The id is new on each call, so a rebuilt row's markers carry other ids than the ones they
// replace.
CKeyframeWidget *AddMarker(CGanttChartRowWidget *pRow, double time)
{
    return pRow->AddKeyframeWidget(time, NewKeyframeId(), kKeyframeKind, kKeyframeTimeChangedFlag);
}
} // namespace

SchemeRows::SchemeRows(const RoamSchemeEditor *pEditor, const SpeedStrip *pSpeedStrip,
                       QObject *parent)
    : QObject(parent), m_pEditor(pEditor), m_pSpeedStrip(pSpeedStrip)
{
    // Qt drops these connections when either object dies. The editor and the speed strip are held
    // as plain pointers, though, so both must outlive any call that uses them.
    connect(pEditor, &RoamSchemeEditor::KeyframeSet, this, &SchemeRows::ShowKeyframe);
    connect(pEditor, &RoamSchemeEditor::KeyframeRemoved, this, &SchemeRows::OnKeyframeRemoved);
    connect(pEditor, &RoamSchemeEditor::KeyframeMoved, this, &SchemeRows::OnKeyframeMoved);
    connect(pEditor, &RoamSchemeEditor::KeyframesMoved, this, &SchemeRows::OnKeyframesMoved);
    connect(pEditor, &RoamSchemeEditor::KeyframesRemoved, this, &SchemeRows::OnKeyframesRemoved);
    connect(pEditor, &RoamSchemeEditor::KeyframesReplaced, this, &SchemeRows::OnKeyframesReplaced);
    connect(pEditor, &RoamSchemeEditor::SchemeInserted, this, &SchemeRows::OnSchemeInserted);
    connect(pEditor, &RoamSchemeEditor::SchemeRemoved, this, &SchemeRows::OnSchemeRemoved);
    connect(pEditor, &RoamSchemeEditor::SchemeRenamed, this, &SchemeRows::OnSchemeRenamed);
}

SchemeRows::~SchemeRows() = default;

void SchemeRows::SetSchemePage(CRoamSchemeManagerPage *pSchemePage)
{
    // Held in a QPointer, which turns null when the page is destroyed; that is why the methods
    // test the page each time.
    m_pSchemePage = pSchemePage;
}

void SchemeRows::SetKeyframePage(CKeyframeManagerPage *pKeyframePage)
{
    m_pKeyframePage = pKeyframePage;
}

bool SchemeRows::IsWriting() const
{
    return m_writing;
}

CRoamTreeItem *SchemeRows::FindTreeItem(const QString &name) const
{
    QStandardItemModel *pTreeModel = m_pSchemePage ? m_pSchemePage->GetTreeModel() : nullptr;
    const int nRow = FindRow(name);
    // A row of 0 or more implies that FindRow saw a model, so pTreeModel needs no test of its own
    // here.
    return nRow >= 0 ? dynamic_cast<CRoamTreeItem *>(pTreeModel->item(nRow, 0)) : nullptr;
}

CGanttChartRowWidget *SchemeRows::FindGanttRow(const QString &name) const
{
    const CRoamTreeItem *pItem = FindTreeItem(name);
    return pItem ? pItem->GetGanttChartRowWidget() : nullptr;
}

int SchemeRows::FindRow(const QString &name) const
{
    QStandardItemModel *pTreeModel = m_pSchemePage ? m_pSchemePage->GetTreeModel() : nullptr;
    // An item without a stored name yields an empty string too, so an empty name would otherwise
    // match it.
    if (!pTreeModel || name.isEmpty())
        return -1;
    for (int nRow = 0; nRow < pTreeModel->rowCount(); ++nRow) {
        const QStandardItem *pItem = pTreeModel->item(nRow, 0);
        // The stored name, since the visible text can already differ while a rename is being
        // decided. The first match wins.
        if (pItem && pItem->data(kSchemeNameRole).toString() == name)
            return nRow;
    }
    return -1;
}

int SchemeRows::RowCount() const
{
    QStandardItemModel *pTreeModel = m_pSchemePage ? m_pSchemePage->GetTreeModel() : nullptr;
    return pTreeModel ? pTreeModel->rowCount() : 0;
}

QString SchemeRows::CurrentName() const
{
    QTreeView *pTreeView = m_pSchemePage ? m_pSchemePage->GetTreeView() : nullptr;
    if (!pTreeView)
        return QString();
    const QModelIndex current = pTreeView->currentIndex();
    return current.isValid() ? current.data(kSchemeNameRole).toString() : QString();
}

QString SchemeRows::NameOf(const CGanttChartRowWidget *pRow)
{
    // Read through the linked item at each call, so a rename shows here at once; a row without an
    // item gives an empty string.
    const CRoamTreeItem *pItem = pRow ? pRow->GetRoamTreeItem() : nullptr;
    return pItem ? pItem->data(kSchemeNameRole).toString() : QString();
}

QString SchemeRows::NameOf(const CKeyframeWidget *pKeyframe)
{
    // pKeyframe must not be null. Its direct parent has to be the row; with any other parent the
    // cast gives null and the name is empty.
    return NameOf(qobject_cast<const CGanttChartRowWidget *>(pKeyframe->parentWidget()));
}

CRoamTreeItem *SchemeRows::NewTreeItem(const QString &name)
{
    auto *pItem = new (std::nothrow) CRoamTreeItem(name, nullptr);
    // Set before the item joins a model, so no itemChanged signal goes out for it.
    if (pItem)
        pItem->setData(name, kSchemeNameRole);
    return pItem;
}

void SchemeRows::AppendTreeItem(CRoamTreeItem *pItem)
{
    // The model takes ownership of the item; without a model it stays with the caller.
    if (QStandardItemModel *pTreeModel = m_pSchemePage ? m_pSchemePage->GetTreeModel() : nullptr)
        pTreeModel->appendRow(pItem);
}

CGanttChartRowWidget *SchemeRows::AddGanttRow(CRoamTreeItem *pItem, const CRoamScheme &scheme)
{
    CGanttChartWidget *pChart = m_pKeyframePage ? m_pKeyframePage->GetGanttChartWidget() : nullptr;
    CGanttChartRowWidget *pRow = pChart ? pChart->AddRowWidget() : nullptr;
    if (!pRow)
        return nullptr;
    // Both directions are needed: NameOf goes from row to item, FindGanttRow from item to row.
    // pItem must not be null.
    pRow->SetRoamTreeItem(pItem);
    pItem->SetGanttChartRowWidget(pRow);
    // Only the times are shown; the camera records stay in the store.
    const std::map<double, CameraPositionParam> keyframes = scheme.GetSchemeData();
    // The map runs in ascending time, so the markers are made in order and need no
    // KeepInTimeOrder, unlike a single one added in ShowKeyframe.
    for (const auto &keyframe : keyframes)
        AddMarker(pRow, keyframe.first);
    return pRow;
}

void SchemeRows::ClearGanttRow(CGanttChartRowWidget *pRow)
{
    if (CGanttChartWidget *pChart =
            m_pKeyframePage ? m_pKeyframePage->GetGanttChartWidget() : nullptr)
        pChart->Clear(pRow);
}

void SchemeRows::RemoveTreeRow(int nRow)
{
    // The model deletes the row's items, so pointers from FindTreeItem to this row are dangling
    // afterwards.
    if (QStandardItemModel *pTreeModel = m_pSchemePage ? m_pSchemePage->GetTreeModel() : nullptr)
        pTreeModel->removeRow(nRow);
}

void SchemeRows::SetCurrentRow(int nRow)
{
    QTreeView *pTreeView = m_pSchemePage ? m_pSchemePage->GetTreeView() : nullptr;
    QStandardItemModel *pTreeModel = m_pSchemePage ? m_pSchemePage->GetTreeModel() : nullptr;
    if (pTreeView && pTreeModel)
        pTreeView->setCurrentIndex(pTreeModel->index(nRow, 0));
}

CRoamTreeItem *SchemeRows::SelectAfterRemoval(int nRow, bool hadRowAbove)
{
    QTreeView *pTreeView = m_pSchemePage ? m_pSchemePage->GetTreeView() : nullptr;
    QStandardItemModel *pTreeModel = m_pSchemePage ? m_pSchemePage->GetTreeModel() : nullptr;
    if (!pTreeView || !pTreeModel)
        return nullptr;
    // The neighbour is looked up after the removal: the row above, else the
    // row that moved up into the deleted one's place.
    QModelIndex chosen;
    // nRow is the row's number before the removal. Removing row 2 with a row above picks row 1;
    // removing row 0 of three picks the new row 0, formerly row 1; removing the only row gives an
    // invalid index, and null is returned.
    if (hadRowAbove)
        chosen = pTreeModel->index(nRow - 1, 0);
    else if (nRow >= 0)
        chosen = pTreeModel->index(nRow, 0);
    if (!chosen.isValid())
        return nullptr;
    pTreeView->setCurrentIndex(chosen);
    return dynamic_cast<CRoamTreeItem *>(pTreeModel->itemFromIndex(chosen));
}

void SchemeRows::SetHighlighted(CRoamTreeItem *pItem, bool highlighted)
{
    if (!pItem) {
        PELTA_DEBUG_WARN(L"pTreeItem为空。");
        return;
    }
    CGanttChartRowWidget *pGanttChartRowWidget = pItem->GetGanttChartRowWidget();
    if (!pGanttChartRowWidget) {
        PELTA_DEBUG_WARN(L"pGanttChartRowWidget为空。");
        return;
    }
    if (highlighted)
        pGanttChartRowWidget->AddFlags(GanttRowFlag::Highlighted);
    else
        pGanttChartRowWidget->RemoveFlags(GanttRowFlag::Highlighted);
    // Unlike update(), repaint() draws before the caller goes on.
    pGanttChartRowWidget->repaint();
}

void SchemeRows::SetRowText(QStandardItem *pItem, const QString &text)
{
    // setText emits itemChanged before it returns, so the flag must be up by then. The rollback
    // restores the former value, not plain false, so a nested write does not end an outer one.
    const QScopedValueRollback<bool> writing(m_writing, true);
    pItem->setText(text);
}

void SchemeRows::ShowKeyframe(const QString &name, double time)
{
    CGanttChartRowWidget *pRow = FindGanttRow(name);
    if (!pRow)
        return;
    // Setting a keyframe again at the same time must not add a second marker; the speed strip is
    // told in either case.
    if (!pRow->FindKeyframeWidget(time))
        pRow->KeepInTimeOrder(AddMarker(pRow, time));
    m_pSpeedStrip->RowChanged(pRow);
}

void SchemeRows::OnKeyframeRemoved(const QString &name, double time)
{
    if (CGanttChartRowWidget *pRow = FindGanttRow(name)) {
        // Deleting null does nothing, so a missing marker is harmless. The delete comes first so
        // that the strip sees the row without it.
        delete pRow->FindKeyframeWidget(time);
        m_pSpeedStrip->RowChanged(pRow);
    }
}

void SchemeRows::OnKeyframeMoved(const QString &name, double fromTime, double toTime)
{
    if (CGanttChartRowWidget *pRow = FindGanttRow(name)) {
        if (CKeyframeWidget *pKeyframe = pRow->FindKeyframeWidget(fromTime)) {
            // The lookup by fromTime has to come before this, and the position is refreshed only
            // once the new time is set.
            pKeyframe->SetTime(toTime);
            pKeyframe->UpdatePosition();
            // A marker moved from 2.0 to 5.0 may have passed one at 3.0.
            pRow->KeepInTimeOrder(pKeyframe);
        }
        m_pSpeedStrip->RowChanged(pRow);
    }
}

void SchemeRows::OnKeyframesMoved(const MovedKeyframes &moved)
{
    for (const auto &[name, pairs] : moved.moves) {
        CGanttChartRowWidget *pRow = FindGanttRow(name);
        if (!pRow)
            continue;
        // All pairs go over in one call. One by one, with moves 1 to 2 and 2 to 3, two markers
        // would stand at 2 after the first, and a lookup for the second could not tell them apart.
        pRow->MoveKeyframeWidgets(pairs);
        m_pSpeedStrip->RowChanged(pRow);
    }
}

void SchemeRows::OnKeyframesRemoved(const RemovedKeyframes &removed)
{
    for (const auto &[name, times] : removed.keyframes) {
        CGanttChartRowWidget *pRow = FindGanttRow(name);
        if (!pRow)
            continue;
        // All markers are looked up before the first is deleted, so no lookup runs on a
        // half-emptied row. The times must be distinct, or one marker would be listed twice.
        // Within this loop body the name hides the parameter.
        std::vector<CKeyframeWidget *> removed;
        removed.reserve(times.size());
        for (double time : times)
            removed.push_back(pRow->FindKeyframeWidget(time));
        for (CKeyframeWidget *pKeyframe : removed)
            delete pKeyframe;
        m_pSpeedStrip->RowChanged(pRow);
    }
}

void SchemeRows::OnKeyframesReplaced(const QString &name)
{
    const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(name);
    CGanttChartRowWidget *pRow = FindGanttRow(name);
    if (pRoamScheme && pRow)
        RebuildKeyframeWidgets(pRow, pRoamScheme->GetSchemeData());
}

void SchemeRows::OnSchemeInserted(const QString &name, int nRow)
{
    const std::shared_ptr<CRoamScheme> pRoamScheme = m_pEditor->FindScheme(name);
    QStandardItemModel *pTreeModel = m_pSchemePage ? m_pSchemePage->GetTreeModel() : nullptr;
    CGanttChartWidget *pChart = m_pKeyframePage ? m_pKeyframePage->GetGanttChartWidget() : nullptr;
    // Tested before anything is created, so an early return leaves neither view changed.
    if (!pRoamScheme || !pTreeModel || !pChart)
        return;
    // With 3 rows, 7 becomes 3 (append) and -1 becomes 0. The chart, the tree and the signal all
    // use the bounded value, which keeps both views at the same index.
    nRow = qBound(0, nRow, pTreeModel->rowCount());
    CGanttChartRowWidget *pRow = pChart->InsertRowWidget(nRow);
    auto *pRoamTreeItem = new CRoamTreeItem(name, pRow);
    pRoamTreeItem->setData(name, kSchemeNameRole);
    {
        // The inner scope lowers the flag before SchemeRowInserted goes out, so its receivers do
        // not see IsWriting() as true.
        const QScopedValueRollback<bool> writing(m_writing, true);
        pTreeModel->insertRow(nRow, pRoamTreeItem);
    }
    if (pRow) {
        pRow->SetRoamTreeItem(pRoamTreeItem);
        RebuildKeyframeWidgets(pRow, pRoamScheme->GetSchemeData());
    }
    Q_EMIT SchemeRowInserted(name, nRow);
}

void SchemeRows::OnSchemeRemoved(const QString &name, CRoamScheme *pRoamScheme)
{
    CRoamTreeItem *pItem = FindTreeItem(name);
    QStandardItemModel *pTreeModel = pItem ? pItem->model() : nullptr;
    if (!pTreeModel)
        return;
    const int nRow = pItem->row();
    // Taken before the removal, which deletes the item and can move the tree's current index to
    // another scheme.
    const bool wasCurrent = CurrentName() == name;
    // The Gantt row is reached through the item, so it has to go before the tree row does.
    ClearGanttRow(pItem->GetGanttChartRowWidget());
    pTreeModel->removeRow(nRow);
    Q_EMIT SchemeRowRemoved(pRoamScheme, nRow, wasCurrent);
}

void SchemeRows::OnSchemeRenamed(const QString &fromName, const QString &toName)
{
    const int nRow = FindRow(fromName);
    // m_pSchemePage needs no test: FindRow returns -1 without a page or model.
    QStandardItem *pItem = nRow >= 0 ? m_pSchemePage->GetTreeModel()->item(nRow, 0) : nullptr;
    if (!pItem)
        return;
    // Covers both writes below, as each can emit itemChanged.
    const QScopedValueRollback<bool> writing(m_writing, true);
    // The stored name goes first, so whoever reacts to the new text already finds the row under
    // toName.
    pItem->setData(toName, kSchemeNameRole);
    pItem->setText(toName);
}

void SchemeRows::RebuildKeyframeWidgets(CGanttChartRowWidget *pRow,
                                        const std::map<double, CameraPositionParam> &keyframes)
{
    QList<CKeyframeWidget *> markers;
    pRow->GetKeyframeWidgets(markers);
    // The old markers are destroyed at once, before new ones are made, so two never share a time.
    // Plain pointers to them are dangling from here on.
    qDeleteAll(markers);
    for (const auto &keyframe : keyframes)
        AddMarker(pRow, keyframe.first);
    m_pSpeedStrip->RowChanged(pRow);
}

} // namespace quilo

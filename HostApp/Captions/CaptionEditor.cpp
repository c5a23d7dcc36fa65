// SPDX-License-Identifier: BSD-3-Clause
#include "CaptionEditor.h"

#include "CaptionStrip.h"
#include "Input/DecimalSpinBox.h"
#include "Limits.h"
#include "SchemeCaptions.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace roamhost {

namespace {
// Builds the editor's widgets and carries captions between them and SchemeCaptions, which holds
// the tracks. Adding, removing and editing change the track there; its Changed signal runs
// Refresh, which rebuilds the list and the strip and ends in ShowSelected to fill the fields.
// CommitFields goes the other way, from the fields to the caption at m_shownIndex. Captions are
// known by their index in the track alone, so list rows must keep track order. Selecting right
// after a change relies on Refresh having already run.
constexpr double kLatestTime = limits::kLatestKeyframeTime;
constexpr int kTimeDecimals = 2;
constexpr double kLongestFade = 60.0; // s; longer makes no sense on screen
constexpr char kNewText[] = QT_TRANSLATE_NOOP("roamhost::CaptionEditor", "New caption");
constexpr char kAddAtTimeText[] =
    QT_TRANSLATE_NOOP("roamhost::CaptionEditor", "Add Caption at &Current Time");
// The order offered in the combo box. Each entry carries its enum value as item data, so
// reordering here changes nothing that is stored.
constexpr CaptionPosition kPositions[] = {CaptionPosition::Bottom, CaptionPosition::LowerThird,
                                          CaptionPosition::Top};
// Must follow the order of the header labels set in the constructor.
enum Column { StartColumn, EndColumn, TextColumn, PositionColumn, FadeColumn };

QString Seconds(double time)
{
    return QLocale().toString(time, 'f', kTimeDecimals);
}
} // namespace

CaptionEditor::CaptionEditor(SchemeCaptions *pCaptions, QWidget *parent)
    : QWidget(parent), m_pCaptions(pCaptions)
{
    setObjectName(QStringLiteral("captionEditor"));
    auto *pLayout = new QVBoxLayout(this);
    m_pStrip = new CaptionStrip(this);
    pLayout->addWidget(m_pStrip);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("captionList"));
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setHeaderLabels({tr("Start"), tr("End"), tr("Text"), tr("Position"), tr("Fade")});
    m_pList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to come after the call for all sections, which would otherwise set this column back to
    // its content width.
    m_pList->header()->setSectionResizeMode(TextColumn, QHeaderView::Stretch);
    m_pList->header()->setStretchLastSection(false);
    // The list beside the picked caption's fields, so that the dock stays low over the panel.
    auto *pBody = new QHBoxLayout;
    pLayout->addLayout(pBody, 1);
    pBody->addWidget(m_pList, 3);
    auto *pFields = new QVBoxLayout;
    pBody->addLayout(pFields, 2);

    auto *pForm = new QFormLayout;
    m_pText = new QLineEdit(this);
    m_pText->setObjectName(QStringLiteral("captionText"));
    pForm->addRow(tr("Text:"), m_pText);
    const auto makeTime = [this](const QString &name, double maximum) {
        auto *pSpin = new DecimalSpinBox(this);
        pSpin->setObjectName(name);
        // Before setRange, which rounds its limits to the decimals in force.
        pSpin->setDecimals(kTimeDecimals);
        pSpin->setRange(0.0, maximum);
        pSpin->setSuffix(tr(" s"));
        pSpin->setKeyboardTracking(false);
        return pSpin;
    };
    m_pStart = makeTime(QStringLiteral("captionStart"), kLatestTime);
    m_pEnd = makeTime(QStringLiteral("captionEnd"), kLatestTime);
    m_pFade = makeTime(QStringLiteral("captionFade"), kLongestFade);
    auto *pTimes = new QHBoxLayout;
    pTimes->addWidget(m_pStart);
    pTimes->addWidget(new QLabel(tr("to"), this));
    pTimes->addWidget(m_pEnd);
    pForm->addRow(tr("From:"), pTimes);
    pForm->addRow(tr("Fade in/out:"), m_pFade);
    m_pPosition = new QComboBox(this);
    m_pPosition->setObjectName(QStringLiteral("captionPosition"));
    // The enum value goes in as item data; ShowSelected finds the entry by it and CommitFields
    // reads it back.
    for (CaptionPosition position : kPositions)
        m_pPosition->addItem(PositionText(position), int(position));
    pForm->addRow(tr("Position:"), m_pPosition);
    pFields->addLayout(pForm);
    m_pProblem = new QLabel(this);
    m_pProblem->setObjectName(QStringLiteral("captionProblem"));
    m_pProblem->setWordWrap(true);
    m_pProblem->hide();
    pFields->addWidget(m_pProblem);
    pFields->addStretch();

    auto *pButtons = new QHBoxLayout;
    m_pAdd = new QPushButton(tr("&Add"), this);
    m_pAdd->setObjectName(QStringLiteral("captionAdd"));
    m_pAddAtTimeAction = new QAction(tr(kAddAtTimeText), this);
    m_pAddAtTimeAction->setObjectName(QStringLiteral("addCaptionAtCurrentTimeAction"));
    // A button of its own beside the action: both lead to AddAtCurrentTime, and Refresh keeps
    // their enabled states equal.
    m_pAddAtTime = new QPushButton(m_pAddAtTimeAction->text(), this);
    m_pAddAtTime->setObjectName(QStringLiteral("captionAddAtTime"));
    m_pRemove = new QPushButton(tr("&Remove"), this);
    m_pRemove->setObjectName(QStringLiteral("captionRemove"));
    pButtons->addWidget(m_pAdd);
    pButtons->addWidget(m_pAddAtTime);
    pButtons->addStretch();
    pButtons->addWidget(m_pRemove);
    pFields->addLayout(pButtons);

    connect(m_pAdd, &QPushButton::clicked, this, &CaptionEditor::AddAfterLast);
    connect(m_pAddAtTime, &QPushButton::clicked, this, &CaptionEditor::AddAtCurrentTime);
    connect(m_pAddAtTimeAction, &QAction::triggered, this, &CaptionEditor::AddAtCurrentTime);
    connect(m_pRemove, &QPushButton::clicked, this, &CaptionEditor::RemoveSelected);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CaptionEditor::ShowSelected);
    // editingFinished can come twice for one edit, on Enter and again when focus leaves;
    // CommitFields drops the second, as nothing differs by then.
    connect(m_pText, &QLineEdit::editingFinished, this, &CaptionEditor::CommitFields);
    for (QDoubleSpinBox *pSpin : {m_pStart, m_pEnd, m_pFade})
        connect(pSpin, &QDoubleSpinBox::editingFinished, this, &CaptionEditor::CommitFields);
    // activated comes only from the user's choice, so filling the fields in ShowSelected does not
    // set off a commit.
    connect(m_pPosition, QOverload<int>::of(&QComboBox::activated), this,
            &CaptionEditor::CommitFields);
    connect(m_pStrip, &CaptionStrip::CaptionClicked, this, &CaptionEditor::Select);
    connect(m_pStrip, &CaptionStrip::TimeClicked, this, &CaptionEditor::TimeRequested);
    // Without captions the editor still works as an empty one: the track reads as empty and
    // Refresh disables adding.
    if (m_pCaptions)
        connect(m_pCaptions, &SchemeCaptions::Changed, this, &CaptionEditor::Refresh);
    Refresh();
}

void CaptionEditor::SetScheme(const QString &scheme, double duration)
{
    const bool other = scheme != m_scheme;
    m_scheme = scheme;
    m_duration = duration;
    m_pStrip->SetDuration(duration);
    if (other) {
        // Refresh restores the selection by row number, so without this row 2 of the old scheme
        // would become row 2 of the new one.
        m_pList->clearSelection();
        Refresh();
    }
}

void CaptionEditor::SetCurrentTime(double time)
{
    m_time = time;
    m_pStrip->SetCurrentTime(time);
}

// The selected row, which is also the index in the track, or -1 when nothing is selected.
int CaptionEditor::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = m_pList->selectedItems();
    return selected.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(selected.first());
}

void CaptionEditor::Select(int index)
{
    QTreeWidgetItem *pItem = m_pList->topLevelItem(index);
    // An index without a row, -1 included, clears the selection; RemoveSelected counts on this
    // when the list has become empty.
    if (!pItem) {
        m_pList->clearSelection();
        return;
    }
    m_pList->setCurrentItem(pItem);
    pItem->setSelected(true);
    m_pList->scrollToItem(pItem);
}

// Adds a caption of kNewLength and opens its text for typing. False when there is no scheme to add
// to or the caption was not accepted.
bool CaptionEditor::AddAt(double start)
{
    if (!m_pCaptions || m_scheme.isEmpty())
        return false;
    Caption caption;
    caption.text = tr(kNewText);
    // Leaves room for the whole length: a start of 10 gives 10 to 13, while one at kLatestTime
    // moves back 3 s so that the end falls exactly on the limit.
    caption.start = std::clamp(start, 0.0, kLatestTime - kNewLength);
    caption.end = caption.start + kNewLength;
    const int index = m_pCaptions->Add(m_scheme, caption);
    if (index < 0)
        return false;
    // The track is sorted by start, so the new caption may stand anywhere in it, not just at the
    // end.
    Select(index);
    m_pText->setFocus();
    // With the placeholder text selected, the first key typed replaces it.
    m_pText->selectAll();
    return true;
}

bool CaptionEditor::AddAtCurrentTime()
{
    return AddAt(m_time);
}

bool CaptionEditor::AddAfterLast()
{
    const CaptionTrack track = m_pCaptions ? m_pCaptions->Track(m_scheme) : CaptionTrack();
    double start = 0.0;
    // Looks at every end, because the last caption by start need not end last: after 0 to 10 and 2
    // to 5 the new one starts at 10, not 5.
    for (const Caption &caption : track)
        start = std::max(start, caption.end);
    return AddAt(start);
}

bool CaptionEditor::RemoveSelected()
{
    const int index = SelectedIndex();
    if (!m_pCaptions || index < 0 || !m_pCaptions->Remove(m_scheme, index))
        return false;
    // The same row now holds the following caption. Removing row 2 of 3 selects row 1, the new
    // last one; removing the only caption gives -1 and clears the selection.
    Select(std::min(index, m_pList->topLevelItemCount() - 1));
    return true;
}

void CaptionEditor::Refresh()
{
    const CaptionTrack track = m_pCaptions ? m_pCaptions->Track(m_scheme) : CaptionTrack();
    // Read before the list is cleared, which loses the selection.
    const int selected = SelectedIndex();
    {
        // Keeps ShowSelected from running on a half-built list; it is called once at the end
        // instead.
        const QSignalBlocker blocker(m_pList);
        m_pList->clear();
        for (const Caption &caption : track) {
            auto *pItem = new QTreeWidgetItem(m_pList);
            pItem->setText(StartColumn, Seconds(caption.start));
            pItem->setText(EndColumn, Seconds(caption.end));
            // Line breaks become spaces, so that each caption keeps to one row of the uniform
            // height.
            pItem->setText(TextColumn, caption.text.simplified());
            pItem->setText(PositionColumn, PositionText(caption.position));
            pItem->setText(FadeColumn, Seconds(caption.fade));
            for (Column column : {StartColumn, EndColumn, FadeColumn})
                pItem->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
        // Finds no item for -1 or for a row past the new end, and then nothing is selected.
        if (QTreeWidgetItem *pItem = m_pList->topLevelItem(selected))
            pItem->setSelected(true);
    }
    m_pStrip->SetTrack(track);
    m_pAdd->setEnabled(m_pCaptions && !m_scheme.isEmpty());
    m_pAddAtTime->setEnabled(m_pAdd->isEnabled());
    m_pAddAtTimeAction->setEnabled(m_pAdd->isEnabled());
    ShowSelected();
}

void CaptionEditor::ShowSelected()
{
    const int index = SelectedIndex();
    const CaptionTrack track = m_pCaptions ? m_pCaptions->Track(m_scheme) : CaptionTrack();
    const bool has = index >= 0 && index < int(track.size());
    // CommitFields writes to this index, not to the list's selection, so an edit goes to the
    // caption whose values were loaded.
    m_shownIndex = has ? index : -1;
    m_pStrip->SetSelected(m_shownIndex);
    m_pRemove->setEnabled(has);
    m_showing = true;
    // With nothing selected the fields show a default caption, disabled.
    const Caption caption = has ? track[index] : Caption();
    m_pText->setText(caption.text);
    m_pStart->setValue(caption.start);
    m_pEnd->setValue(caption.end);
    m_pFade->setValue(caption.fade);
    m_pPosition->setCurrentIndex(m_pPosition->findData(int(caption.position)));
    m_showing = false;
    // Disabling a focused field can end its editing and call CommitFields; m_shownIndex is already
    // -1 by then, so nothing is written.
    for (QWidget *pField :
         std::initializer_list<QWidget *>{m_pText, m_pStart, m_pEnd, m_pFade, m_pPosition})
        pField->setEnabled(has);
    m_pProblem->hide();
}

void CaptionEditor::CommitFields()
{
    if (m_showing || !m_pCaptions || m_shownIndex < 0)
        return;
    Caption caption;
    caption.text = m_pText->text();
    caption.start = m_pStart->value();
    caption.end = m_pEnd->value();
    caption.fade = m_pFade->value();
    caption.position = CaptionPosition(m_pPosition->currentData().toInt());
    const CaptionTrack track = m_pCaptions->Track(m_scheme);
    // An index past the track's end or unchanged values end here, so merely passing through a
    // field makes no undo step.
    if (m_shownIndex >= int(track.size()) || track[m_shownIndex] == caption)
        return;
    // Equal times are refused too. The track stays as it was and the fields keep what was typed,
    // to be corrected.
    if (!(caption.end > caption.start)) {
        m_pProblem->setText(tr("The end must be after the start."));
        m_pProblem->show();
        return;
    }
    int index = m_shownIndex;
    // A new start can move the caption within the track. Replace reports its new place in index,
    // and the selection follows it there, since Refresh kept the old row.
    if (m_pCaptions->Replace(m_scheme, m_shownIndex, caption, &index))
        Select(index);
}

} // namespace roamhost

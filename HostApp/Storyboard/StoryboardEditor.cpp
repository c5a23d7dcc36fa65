// SPDX-License-Identifier: BSD-3-Clause
#include "Storyboard/StoryboardEditor.h"

#include "Input/DecimalSpinBox.h"
#include "Limits.h"
#include "Path/CameraPath.h"
#include "Storyboard/StoryboardDocument.h"
#include "Storyboard/StoryboardTiming.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace roamhost {

namespace {
// Shows the document's shots in a list with a form for the selected one, and turns each user
// action into a new storyboard handed to the document. Data goes round in a loop: an action
// changes a copy of the current storyboard and calls Set, and the document's Changed signal runs
// Refresh, which updates rows and total and then the form through FillForm. Two flags keep this
// loop from feeding itself: m_filling makes ApplyForm ignore signals from a form being filled, and
// m_editing makes Refresh leave alone a form the user is working in. Scheme names and ends are
// read from the store at each use.
constexpr int kTimeDecimals = 2;
constexpr double kShortestShot = 0.01; // s between a shot's in and out
constexpr int kTextLines = 3;          // the card text's box is this high
constexpr double kNewCardDuration = 3.0;
// Only marked for translation here; AddCard looks it up with tr() at run time, so the context must
// stay the class's qualified name.
constexpr char kNewCardText[] = QT_TRANSLATE_NOOP("roamhost::StoryboardEditor", "Title");

// The scheme's end, its last keyframe; none when the store holds no such scheme.
std::optional<double> SchemeEnd(const QString &name)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    const std::shared_ptr<quilo::CRoamScheme> pScheme = pStore ? pStore->Item(name) : nullptr;
    if (!pScheme)
        return std::nullopt;
    return LastKeyframeTime(pScheme->GetSchemeData());
}

// Null entries are skipped. Without a store the list is empty, which disables Add Shot and makes
// AddSchemeShot do nothing.
QStringList SchemeNames()
{
    QStringList names;
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    if (pStore)
        pStore->Items(schemes);
    for (const auto &pScheme : schemes) {
        if (pScheme)
            names << pScheme->GetName();
    }
    return names;
}

// QString::number ignores the locale, so 3 reads "3.00" with a point everywhere.
QString Seconds(double seconds)
{
    return QString::number(seconds, 'f', kTimeDecimals);
}
} // namespace

StoryboardEditor::StoryboardEditor(StoryboardDocument &document, QWidget *parent)
    : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("StoryboardEditor"));
    auto *pLayout = new QVBoxLayout(this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("storyboardShots"));
    pLayout->addWidget(m_pList, 1);

    auto *pButtons = new QHBoxLayout;
    const auto makeButton = [this, pButtons](const QString &text, const char *name) {
        auto *pButton = new QPushButton(text, this);
        pButton->setObjectName(QLatin1String(name));
        pButtons->addWidget(pButton);
        return pButton;
    };
    m_pAddShot = makeButton(tr("Add Shot"), "addShotButton");
    m_pAddShot->setToolTip(tr("Add the scheme the view flies as a shot after the selected one"));
    m_pAddCard = makeButton(tr("Add Title Card"), "addCardButton");
    m_pRemove = makeButton(tr("Remove"), "removeShotButton");
    m_pUp = makeButton(tr("Up"), "moveShotUpButton");
    m_pDown = makeButton(tr("Down"), "moveShotDownButton");
    pButtons->addStretch();
    pLayout->addLayout(pButtons);

    // The boxes start as children of the editor; adding them to a form layout reparents them to
    // that layout's widget, so hiding a field group hides its boxes too.
    auto makeTime = [this](const QString &name, double maximum) {
        auto *pSpin = new DecimalSpinBox(this);
        pSpin->setObjectName(name);
        pSpin->setDecimals(kTimeDecimals);
        pSpin->setRange(0.0, maximum);
        pSpin->setSuffix(tr(" s"));
        // The value is reported once typing is finished, not at each key, so entering 12.5 does
        // not first store 1 and 12 in the document.
        pSpin->setKeyboardTracking(false);
        return pSpin;
    };
    m_pSchemeFields = new QWidget(this);
    auto *pSchemeForm = new QFormLayout(m_pSchemeFields);
    pSchemeForm->setContentsMargins(0, 0, 0, 0);
    m_pScheme = new QComboBox(m_pSchemeFields);
    m_pScheme->setObjectName(QStringLiteral("shotScheme"));
    pSchemeForm->addRow(tr("Scheme:"), m_pScheme);
    m_pIn = makeTime(QStringLiteral("shotIn"), limits::kLatestKeyframeTime);
    m_pOut = makeTime(QStringLiteral("shotOut"), limits::kLatestKeyframeTime);
    m_pToEnd = new QCheckBox(tr("To the scheme's end"), m_pSchemeFields);
    m_pToEnd->setObjectName(QStringLiteral("shotToEnd"));
    pSchemeForm->addRow(tr("From:"), m_pIn);
    pSchemeForm->addRow(tr("To:"), m_pOut);
    pSchemeForm->addRow(QString(), m_pToEnd);
    pLayout->addWidget(m_pSchemeFields);

    m_pCardFields = new QWidget(this);
    auto *pCardForm = new QFormLayout(m_pCardFields);
    pCardForm->setContentsMargins(0, 0, 0, 0);
    m_pText = new QPlainTextEdit(m_pCardFields);
    m_pText->setObjectName(QStringLiteral("cardText"));
    m_pText->setTabChangesFocus(true);
    m_pText->setFixedHeight(m_pText->fontMetrics().lineSpacing() * kTextLines
                            + 2 * m_pText->frameWidth() + 8);
    pCardForm->addRow(tr("Text:"), m_pText);
    m_pDuration = makeTime(QStringLiteral("cardDuration"), limits::kCardDuration.high);
    m_pDuration->setMinimum(limits::kCardDuration.low);
    pCardForm->addRow(tr("Duration:"), m_pDuration);
    pLayout->addWidget(m_pCardFields);

    auto *pFadeForm = new QFormLayout;
    m_pFade = makeTime(QStringLiteral("shotFade"), limits::kCrossFade.high);
    m_pFade->setToolTip(tr("How long this shot blends into the next one"));
    pFadeForm->addRow(tr("Cross-fade:"), m_pFade);
    pLayout->addLayout(pFadeForm);

    m_pTotal = new QLabel(this);
    m_pTotal->setObjectName(QStringLiteral("storyboardTotal"));
    pLayout->addWidget(m_pTotal);
    m_pActionRow = new QWidget(this);
    auto *pActions = new QHBoxLayout(m_pActionRow);
    pActions->setContentsMargins(0, 0, 0, 0);
    pActions->addStretch();
    pLayout->addWidget(m_pActionRow);
    // Stays hidden until AddActionButtons is given some actions.
    m_pActionRow->hide();

    // Connected only now, when every widget exists and has its range: setting a range can itself
    // move a value and emit valueChanged.
    connect(m_pList, &QListWidget::currentRowChanged, this, &StoryboardEditor::FillForm);
    connect(m_pAddShot, &QPushButton::clicked, this, &StoryboardEditor::AddSchemeShot);
    connect(m_pAddCard, &QPushButton::clicked, this, &StoryboardEditor::AddCard);
    connect(m_pRemove, &QPushButton::clicked, this, &StoryboardEditor::RemoveShot);
    connect(m_pUp, &QPushButton::clicked, this, [this] { MoveShot(-1); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { MoveShot(1); });
    // activated fires only on a choice by the user, so refilling the combo in FillForm does not
    // set it off.
    connect(m_pScheme, QOverload<int>::of(&QComboBox::activated), this,
            &StoryboardEditor::ApplyForm);
    // Unlike activated, the signals of these boxes, the check box and the text also fire when code
    // sets a value; m_filling is what tells the two cases apart.
    for (QDoubleSpinBox *pSpin : {m_pIn, m_pOut, m_pDuration, m_pFade})
        connect(pSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &StoryboardEditor::ApplyForm);
    connect(m_pToEnd, &QCheckBox::toggled, this, &StoryboardEditor::ApplyForm);
    connect(m_pText, &QPlainTextEdit::textChanged, this, &StoryboardEditor::ApplyForm);
    connect(&m_document, &StoryboardDocument::Changed, this, &StoryboardEditor::Refresh);
    // Shows the shots the document already holds, since Changed tells only of later ones.
    Refresh();
}

// The function is kept and asked at each Add Shot, so the answer may change between clicks. It may
// stay unset; the first scheme in the store is then used.
void StoryboardEditor::SetCurrentSchemeSource(std::function<QString()> source)
{
    m_currentScheme = std::move(source);
}

void StoryboardEditor::AddActionButtons(const QList<QAction *> &actions)
{
    // The cast holds because the constructor gives this row a QHBoxLayout.
    auto *pLayout = static_cast<QHBoxLayout *>(m_pActionRow->layout());
    for (QAction *pAction : actions) {
        auto *pButton = new QToolButton(m_pActionRow);
        pButton->setDefaultAction(pAction);
        pButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The constructor's stretch stays the last item: the first button goes in at 0, the second
        // at 1, so they keep the order of the actions and sit at the left.
        pLayout->insertWidget(pLayout->count() - 1, pButton);
    }
    m_pActionRow->setVisible(!actions.isEmpty());
}

// An index out of range, such as the -1 of a moment without shots, leaves the selection as it is.
// A new row goes through currentRowChanged, so the form follows too.
void StoryboardEditor::ShowShot(int index)
{
    if (index >= 0 && index < m_pList->count() && index != m_pList->currentRow())
        m_pList->setCurrentRow(index);
}

int StoryboardEditor::CurrentShot() const
{
    return m_pList->currentRow();
}

// The index must be that of an existing shot. The range is clamped as ShotTimings does it, so the
// row tells what plays rather than what is stored.
QString StoryboardEditor::RowText(int index) const
{
    const Shot &shot = m_document.Current().shots[size_t(index)];
    QString text;
    if (shot.IsCard()) {
        // Line breaks and runs of spaces become single spaces, so a title of several lines fits
        // one row.
        QString title = shot.text.simplified();
        if (title.isEmpty())
            title = tr("(blank)");
        // Title and duration go in by one arg() call, which replaces both together; a title that
        // itself holds "%3" is then not taken for a placeholder.
        text = tr("%1. Title card \"%2\", %3 s").arg(index + 1).arg(title, Seconds(shot.duration));
    } else {
        const double end = SchemeEnd(shot.scheme).value_or(0.0);
        const double in = std::clamp(shot.in, 0.0, end);
        // A negative out stands for the scheme's end. In is clamped first because it is the lower
        // bound here: with an end of 10, in 12 and out 11 both become 10.
        const double out = shot.out < 0 ? end : std::clamp(shot.out, in, end);
        text = tr("%1. %2, %3 to %4 s").arg(index + 1).arg(shot.scheme, Seconds(in), Seconds(out));
    }
    // The last shot's fade leads nowhere, so it is not mentioned. The length shown is the one
    // asked for, which the timeline may cut.
    if (shot.fade > 0 && index + 1 < int(m_document.Current().shots.size()))
        text += tr(", fading %1 s into the next").arg(Seconds(shot.fade));
    return text;
}

void StoryboardEditor::Refresh()
{
    const int shots = int(m_document.Current().shots.size());
    {
        // Adding, removing and selecting rows would emit currentRowChanged and run FillForm while
        // the rows and the shots still differ; it is called once at the end instead.
        const QSignalBlocker blocker(m_pList);
        const int current = m_pList->currentRow();
        // takeItem hands the item over to the caller, so it must be deleted here.
        while (m_pList->count() > shots)
            delete m_pList->takeItem(m_pList->count() - 1);
        while (m_pList->count() < shots)
            m_pList->addItem(QString());
        for (int i = 0; i < shots; ++i)
            m_pList->item(i)->setText(RowText(i));
        // Keeps the selection by row number, read before rows were dropped. From an empty list, -1
        // becomes 0; row 2 becomes 1 when only two shots remain.
        if (shots > 0)
            m_pList->setCurrentRow(std::clamp(current, 0, shots - 1));
    }
    // The total comes from the timeline because cross-fades overlap: two shots of 5 s with a fade
    // of 1 s last 9 s, not 10.
    const StoryboardTimeline timeline(ShotTimings(m_document.Current(), SchemeEnd));
    m_pTotal->setText(
        shots == 0
            ? tr("No shots yet: add the schemes to show and title cards "
                 "between them.")
            : tr("%n shot(s), %1 s in all", nullptr, shots).arg(Seconds(timeline.Duration())));
    m_pAddShot->setEnabled(!SchemeNames().isEmpty());
    // An edit made here keeps its form as the user types in it.
    if (!m_editing)
        FillForm();
}

void StoryboardEditor::FillForm()
{
    const int row = m_pList->currentRow();
    const auto &shots = m_document.Current().shots;
    // The row is -1 when nothing is selected, and every use of shots[row] below depends on this
    // check.
    const bool any = row >= 0 && row < int(shots.size());
    m_pRemove->setEnabled(any);
    m_pUp->setEnabled(any && row > 0);
    m_pDown->setEnabled(any && row + 1 < int(shots.size()));
    m_pFade->setEnabled(any && row + 1 < int(shots.size()));
    m_pSchemeFields->setVisible(any && !shots[size_t(row)].IsCard());
    m_pCardFields->setVisible(any && shots[size_t(row)].IsCard());
    if (!any)
        return;
    const Shot &shot = shots[size_t(row)];
    // From here each setValue, setChecked or setPlainText may call ApplyForm, which must not store
    // a half-filled form in the shot.
    m_filling = true;
    m_pFade->setValue(shot.fade);
    if (shot.IsCard()) {
        // Setting the text again would move the cursor and drop the undo history, so equal text is
        // left alone.
        if (m_pText->toPlainText() != shot.text)
            m_pText->setPlainText(shot.text);
        m_pDuration->setValue(shot.duration);
    } else {
        m_pScheme->clear();
        m_pScheme->addItems(SchemeNames());
        m_pScheme->setCurrentText(shot.scheme);
        const double end = SchemeEnd(shot.scheme).value_or(0.0);
        // Ranges come before values, because a spin box clamps what it is given to the range it
        // has at that moment.
        m_pIn->setMaximum(end);
        m_pOut->setMaximum(end);
        m_pIn->setValue(shot.in);
        // Replaces the minimum left by the shot shown before. For an end of 10, an in of 4 gives
        // 4.01 and an in of 10 gives 10, so the minimum stays within the maximum.
        m_pOut->setMinimum(std::min(end, m_pIn->value() + kShortestShot));
        m_pOut->setValue(shot.out < 0 ? end : shot.out);
        m_pToEnd->setChecked(shot.out < 0);
        m_pOut->setEnabled(shot.out >= 0);
    }
    m_filling = false;
}

// Runs edit on a copy of the shots and hands the result to the document as one change. edit gets
// the selected row, -1 for none, and may set it to the row to select afterwards.
void StoryboardEditor::Edit(const std::function<void(std::vector<Shot> &, int &)> &edit)
{
    Storyboard storyboard = m_document.Current();
    int current = m_pList->currentRow();
    edit(storyboard.shots, current);
    m_document.Set(storyboard);
    // Selecting comes after Set because it needs the rows that Refresh makes on Changed; a shot
    // just added has no row before that. A current of -1, as after removing the last shot left,
    // selects nothing.
    if (current >= 0 && current < m_pList->count())
        m_pList->setCurrentRow(current);
}

void StoryboardEditor::ApplyForm()
{
    const int row = m_pList->currentRow();
    if (m_filling || row < 0 || row >= int(m_document.Current().shots.size()))
        return;
    Storyboard storyboard = m_document.Current();
    Shot &shot = storyboard.shots[size_t(row)];
    shot.fade = m_pFade->value();
    if (shot.IsCard()) {
        shot.text = m_pText->toPlainText();
        shot.duration = m_pDuration->value();
    } else {
        const QString scheme = m_pScheme->currentText();
        // The combo's text is empty when the store has no schemes; the shot then keeps the one it
        // names.
        const bool schemeChanged = !scheme.isEmpty() && scheme != shot.scheme;
        if (schemeChanged) {
            // Another scheme: its whole range.
            shot.scheme = scheme;
            shot.in = 0.0;
            shot.out = -1.0;
        } else {
            shot.in = m_pIn->value();
            // Must come before To is read. With From raised to 8 and To at 6, To is pushed to
            // 8.01, which calls this method again from inside; the inner call stores the same
            // values as this one goes on to store.
            m_pOut->setMinimum(std::min(m_pOut->maximum(), shot.in + kShortestShot));
            m_pOut->setEnabled(!m_pToEnd->isChecked());
            shot.out = m_pToEnd->isChecked() ? -1.0 : m_pOut->value();
        }
        // After a change of scheme, Refresh has to refill the form, since the new scheme's end
        // sets other maxima. Otherwise the form already holds what is stored.
        m_editing = !schemeChanged;
        m_document.Set(storyboard);
        m_editing = false;
        return;
    }
    m_editing = true;
    m_document.Set(storyboard);
    m_editing = false;
}

void StoryboardEditor::AddSchemeShot()
{
    const QStringList names = SchemeNames();
    if (names.isEmpty())
        return;
    QString scheme = m_currentScheme ? m_currentScheme() : QString();
    // Covers both an empty answer and a scheme the store does not hold.
    if (!names.contains(scheme))
        scheme = names.first();
    Edit([&scheme](std::vector<Shot> &shots, int &current) {
        // The new shot goes after the selected one and becomes the selection: row 1 of three
        // inserts at 2. Without a selection it is appended.
        current = current < 0 ? int(shots.size()) : current + 1;
        shots.insert(shots.begin() + current, Shot::OfScheme(scheme));
    });
}

void StoryboardEditor::AddCard()
{
    Edit([](std::vector<Shot> &shots, int &current) {
        current = current < 0 ? int(shots.size()) : current + 1;
        shots.insert(shots.begin() + current, Shot::Card(tr(kNewCardText), kNewCardDuration));
    });
    // Edit has selected the new card by now, so its text field is visible and filled; with all of
    // it selected, typing replaces the default title.
    m_pText->setFocus();
    m_pText->selectAll();
}

void StoryboardEditor::RemoveShot()
{
    Edit([](std::vector<Shot> &shots, int &current) {
        if (current < 0 || current >= int(shots.size()))
            return;
        shots.erase(shots.begin() + current);
        // The next shot has slid into this row and gets selected, or the new last one when the
        // last was removed. Removing the only shot gives -1.
        current = std::min(current, int(shots.size()) - 1);
    });
}

// Swaps the selected shot with its neighbour, -1 for up and 1 for down, and lets the selection
// follow it. A step past either end changes nothing. The fade travels with its shot and so leads
// into another neighbour afterwards.
void StoryboardEditor::MoveShot(int step)
{
    Edit([step](std::vector<Shot> &shots, int &current) {
        const int to = current + step;
        if (current < 0 || to < 0 || to >= int(shots.size()))
            return;
        std::swap(shots[size_t(current)], shots[size_t(to)]);
        current = to;
    });
}

} // namespace roamhost

// SPDX-License-Identifier: BSD-3-Clause
#include "KeyframeInspector.h"

#include "Editing/KeyframeEdits.h"
#include "InspectorValues.h"
#include "Scene/RoadModel.h"

#include <RoamWidgetUtils.h>

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace roamhost {

namespace {
// Shows the numbers of the chosen keyframes in a scrolling form and writes typed values back.
// Refresh reads each keyframe's state from the store, gathers the values per field and shows those
// that agree. A finished edit goes through OnFieldEdited to MoveTime for the time or to ApplyToAll
// for the other number fields, while the combo box has its own handler; each ends by reading the
// store again. The tables below are indexed by the Field enum or the combo box's index, so their
// order matters.
constexpr char kObjectName[] = "keyframeInspector";
constexpr char kHeadingObjectName[] = "inspectorHeading";
constexpr char kInterpolationObjectName[] = "interpolationField";
constexpr double kMaxCoordinate = 1e8; // metres: beyond any map
constexpr double kMaxTime = 86399.99;  // seconds: the editor's reach
constexpr int kFieldWidth = 110;       // pixels

// Per field: its label, its object name, the decimals it shows, and its undo step's name.
struct FieldInfo
{
    const char *label;
    const char *name;
    int decimals;
    const char *step;
};

// Indexed by Field, so the rows must follow the enum's order. Time has no step name because its
// edit goes through MoveTime, and ApplyToAll refuses Time before it reads one.
constexpr FieldInfo kFields[] = {
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Time (s)"), "timeField", 3, nullptr},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Eye x (m)"), "eyeXField", 3,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "eye x")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Eye y (m)"), "eyeYField", 3,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "eye y")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Eye z (m)"), "eyeZField", 3,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "eye z")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Target x (m)"), "targetXField", 3,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "target x")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Target y (m)"), "targetYField", 3,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "target y")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Target z (m)"), "targetZField", 3,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "target z")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Chainage (m)"), "chainageField", 3,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "chainage")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Offset (m)"), "offsetField", 3,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "offset")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Height above road (m)"), "heightField", 3,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "height above the road")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Field of view (°)"), "fieldOfViewField", 1,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "field of view")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Ease in"), "easeInField", 2,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "ease in")},
    {QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Ease out"), "easeOutField", 2,
     QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "ease out")},
};

// The position of a text is its combo box index, which OnInterpolationChosen looks up in
// kInterpolations, so both arrays need the same order.
constexpr const char *kInterpolationTexts[] = {
    QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Smooth"),
    QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Linear"),
    QT_TRANSLATE_NOOP("roamhost::KeyframeInspector", "Hold"),
};
// Refresh goes the other way by using the enumerator's integer as the index, so this order must
// also match the enumerators' values.
constexpr quilo::KeyframeInterpolation kInterpolations[] = {quilo::KeyframeInterpolation::Smooth,
                                                            quilo::KeyframeInterpolation::Linear,
                                                            quilo::KeyframeInterpolation::Hold};

// Tries the user's locale first, then the C locale, so under a German locale "100,5" is read by
// the first and "100.5" by the second. The order decides ambiguous text: "1.500" is 1500 there, as
// the point is that locale's group separator. On failure or a value that isn't finite, *pValue
// keeps what it had.
bool Parse(const QString &text, double *pValue)
{
    bool ok = false;
    double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(value))
        *pValue = value;
    return ok && std::isfinite(value);
}
} // namespace

KeyframeInspector::KeyframeInspector(KeyframeEdits *pEdits, QWidget *parent)
    : QWidget(parent), m_pEdits(pEdits), m_emptyText(tr("No keyframe"))
{
    setObjectName(QLatin1String(kObjectName));
    // The fields scroll, so that the dock asks for no more height than the window has.
    auto *pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    auto *pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pScroll->setFrameShape(QFrame::NoFrame);
    pOuter->addWidget(pScroll);
    auto *pContent = new QWidget(pScroll);
    pScroll->setWidget(pContent);
    auto *pLayout = new QVBoxLayout(pContent);
    m_pHeading = new QLabel(pContent);
    m_pHeading->setObjectName(QLatin1String(kHeadingObjectName));
    m_pHeading->setWordWrap(true);
    pLayout->addWidget(m_pHeading);
    auto *pForm = new QFormLayout;
    pLayout->addLayout(pForm);
    pLayout->addStretch();
    // Relies on Time to Height being consecutive in the enum. The remaining fields are added by
    // hand so that the interpolation row can stand between field of view and ease.
    for (int field = Time; field <= Height; ++field)
        AddField(pForm, Field(field), kFields[field].label, kFields[field].name);
    AddField(pForm, FieldOfView, kFields[FieldOfView].label, kFields[FieldOfView].name);
    m_pInterpolation = new QComboBox(this);
    m_pInterpolation->setObjectName(QLatin1String(kInterpolationObjectName));
    for (const char *text : kInterpolationTexts)
        m_pInterpolation->addItem(tr(text));
    pForm->addRow(tr("Interpolation"), m_pInterpolation);
    // activated fires only when the user picks an entry, not on setCurrentIndex, so Refresh can
    // set the box without starting an edit.
    connect(m_pInterpolation, QOverload<int>::of(&QComboBox::activated), this,
            &KeyframeInspector::OnInterpolationChosen);
    AddField(pForm, EaseIn, kFields[EaseIn].label, kFields[EaseIn].name);
    AddField(pForm, EaseOut, kFields[EaseOut].label, kFields[EaseOut].name);
    // Must come after every AddField, since Refresh uses each entry of m_fields and the combo box.
    // With no keyframes yet it shows the empty text and disables the panel.
    Refresh();
}

// Creates one line edit, adds it as a form row and records it in m_fields under its enum value,
// where the other methods find it.
QLineEdit *KeyframeInspector::AddField(QFormLayout *pForm, Field field, const char *label,
                                       const char *name)
{
    auto *pEdit = new QLineEdit(this);
    pEdit->setObjectName(QLatin1String(name));
    pEdit->setMinimumWidth(kFieldWidth);
    pEdit->setAlignment(Qt::AlignRight);
    auto *pValidator = new QDoubleValidator(pEdit);
    // Standard notation keeps out exponents such as "1e5". No range is set here; MoveTime and
    // ApplyToAll check the limits.
    pValidator->setNotation(QDoubleValidator::StandardNotation);
    pEdit->setValidator(pValidator);
    pForm->addRow(tr(label), pEdit);
    m_fields[field] = pEdit;
    // editingFinished comes on Return and also when focus leaves, so OnFieldEdited has to tell a
    // real edit from a mere visit.
    connect(pEdit, &QLineEdit::editingFinished, this, [this, field] { OnFieldEdited(field); });
    return pEdit;
}

void KeyframeInspector::SetKeyframes(const std::vector<KeyframeRef> &keyframes)
{
    // The same list again leaves the fields alone, so text being typed survives. When the store
    // changed but the list did not, call Refresh instead.
    if (keyframes == m_keyframes)
        return;
    m_keyframes = keyframes;
    Refresh();
}

void KeyframeInspector::SetRoadProject(const scene::RoadProject *pProject)
{
    // Only the pointer is kept, and it is read at each refresh and each road edit, so the project
    // must live until another one or null is set.
    m_pProject = pProject;
    Refresh();
}

void KeyframeInspector::SetEmptyText(const QString &text)
{
    m_emptyText = text;
    Refresh();
}

// Writes the common value in the user's locale, or leaves the field empty when the values differ
// or there are none.
void KeyframeInspector::ShowValue(Field field, const std::vector<double> &values)
{
    const std::optional<double> common = CommonValue(values);
    QLineEdit *pEdit = m_fields[field];
    // The text is remembered rather than the number because the text is rounded: 12.3456 shows as
    // 12.346, and comparing numbers would take an untouched field for an edit and store the
    // rounded value.
    m_shown[field] = common ? QLocale().toString(*common, 'f', kFields[field].decimals) : QString();
    pEdit->setText(m_shown[field]);
    // Tells the two empty cases apart: "mixed" for values that differ, nothing when there are
    // none.
    pEdit->setPlaceholderText(values.empty() ? QString() : tr("mixed"));
}

// Rebuilds the whole panel from the store in one pass: collects one value per field and keyframe,
// shows what they share, then sets the heading and what may be edited.
void KeyframeInspector::Refresh()
{
    // Disabling a focused field takes its focus away, which can emit editingFinished in the middle
    // of this method; the flag makes the edit handlers ignore that.
    m_refreshing = true;
    std::vector<std::vector<double>> values(FieldCount);
    std::vector<int> interpolations;
    std::vector<KeyframeRef> shown;
    for (const KeyframeRef &keyframe : m_keyframes) {
        const std::optional<KeyframeState> state =
            KeyframeEdits::StateOf(keyframe.scheme, keyframe.time);
        // A keyframe the store no longer has is left out of the display but stays in m_keyframes,
        // so it shows again if a later refresh finds it.
        if (!state)
            continue;
        shown.push_back(keyframe);
        const quilo::CameraPositionParam &camera = state->camera;
        const quilo::KeyframeAttributes &attributes = state->attributes;
        for (const auto &[field, value] : {std::pair{Time, keyframe.time},
                                           {EyeX, camera.eye.x},
                                           {EyeY, camera.eye.y},
                                           {EyeZ, camera.eye.z},
                                           {TargetX, camera.target.x},
                                           {TargetY, camera.target.y},
                                           {TargetZ, camera.target.z},
                                           {FieldOfView, attributes.fieldOfView},
                                           {EaseIn, attributes.easeIn},
                                           {EaseOut, attributes.easeOut}})
            values[field].push_back(value);
        // The place is that of the eye, not the target, relative to the road nearest to this
        // keyframe.
        if (const std::optional<RoadPlace> place =
                m_pProject ? RoadPlaceOf(*m_pProject, Vec3(camera.eye)) : std::nullopt) {
            values[Chainage].push_back(place->chainage);
            values[Offset].push_back(place->offset);
            values[Height].push_back(place->height);
        }
        interpolations.push_back(int(attributes.interpolation));
    }
    // Keyframes of several places on different roads share no chainage.
    if (values[Chainage].size() != shown.size()) {
        // The road fields show values only when every shown keyframe has a place; otherwise a
        // number shared by some would pass for one shared by all.
        for (Field field : {Chainage, Offset, Height})
            values[field].clear();
    }
    for (int field = 0; field < FieldCount; ++field)
        ShowValue(Field(field), values[field]);
    // Widened to double only to reuse CommonValue; such small integers convert exactly both ways.
    const std::optional<double> interpolation =
        CommonValue(std::vector<double>(interpolations.begin(), interpolations.end()));
    // -1 leaves the box without a selection, for differing interpolations or no keyframes.
    m_pInterpolation->setCurrentIndex(interpolation ? int(*interpolation) : -1);

    if (shown.empty())
        m_pHeading->setText(m_emptyText);
    else if (shown.size() == 1)
        m_pHeading->setText(
            tr("%1 at %2 s").arg(shown.front().scheme).arg(shown.front().time, 0, 'f', 3));
    else
        m_pHeading->setText(tr("%n keyframe(s)", nullptr, int(shown.size())));
    const bool editable = !shown.empty() && m_pEdits && m_pEdits->CanEdit();
    for (QLineEdit *pEdit : m_fields)
        pEdit->setReadOnly(!editable);
    // Time stays read-only for several keyframes, as MoveTime takes exactly one.
    m_fields[Time]->setReadOnly(!editable || shown.size() != 1);
    const bool placed = !values[Chainage].empty() || (shown.size() > 1 && m_pProject);
    for (Field field : {Chainage, Offset, Height})
        m_fields[field]->setEnabled(placed || !values[field].empty());
    m_pInterpolation->setEnabled(editable);
    setEnabled(!shown.empty());
    m_refreshing = false;
}

// Compares the text with what was shown, parses it, and hands the number to MoveTime or
// ApplyToAll. A refused value puts the old text back.
void KeyframeInspector::OnFieldEdited(Field field)
{
    if (m_refreshing)
        return;
    QLineEdit *pEdit = m_fields[field];
    // Focus leaving an untouched field is no edit.
    if (pEdit->text() == m_shown[field])
        return;
    double value = 0.0;
    const bool parsed = Parse(pEdit->text(), &value);
    const bool done = parsed && (field == Time ? MoveTime(value) : ApplyToAll(field, value));
    if (!done)
        pEdit->setText(m_shown[field]);
    // A time past the editor's reach is refused with the reach, not silently.
    if (parsed && field == Time && !(value >= 0.0 && value <= kMaxTime)) {
        // For example, 90000 parses but lies past 86399.99, so MoveTime refuses it and this names
        // the range. Text that doesn't parse gets no tooltip.
        QToolTip::showText(
            pEdit->mapToGlobal(QPoint(0, pEdit->height())),
            tr("The time must be from 0 to %1 s.").arg(QLocale().toString(kMaxTime, 'f', 2)),
            pEdit);
    }
    // Runs after success too, so the field takes the stored value in its own format: a typed "7"
    // becomes "7.000" under an English locale.
    Refresh();
}

// Gives every listed keyframe that the store still has the chosen interpolation, handed over as
// one Apply call.
void KeyframeInspector::OnInterpolationChosen(int index)
{
    if (m_refreshing || index < 0 || index >= int(std::size(kInterpolations)) || !m_pEdits)
        return;
    std::vector<KeyframeChange> changes;
    for (const KeyframeRef &keyframe : m_keyframes) {
        const std::optional<KeyframeState> state =
            KeyframeEdits::StateOf(keyframe.scheme, keyframe.time);
        if (!state)
            continue;
        // Starts from a full copy, so only the interpolation differs between the before and after
        // states of the change.
        KeyframeState after = *state;
        after.attributes.interpolation = kInterpolations[index];
        changes.push_back({keyframe.scheme, keyframe.time, *state, after});
    }
    m_pEdits->Apply(tr("Set the interpolation of %n keyframe(s)", nullptr, int(changes.size())),
                    changes);
    Refresh();
}

// Moves the single keyframe through the panel's own MoveKeyframe rather than KeyframeEdits.
// Returns false, with nothing moved, for several keyframes, a time out of range or a move the
// panel refuses.
bool KeyframeInspector::MoveTime(double toTime)
{
    if (m_keyframes.size() != 1 || !(toTime >= 0.0) || toTime > kMaxTime)
        return false;
    // A copy, not a reference: it still holds the old time for the signal after the list's entry
    // is overwritten.
    const KeyframeRef keyframe = m_keyframes.front();
    // Typing "5" over "5.000" changes the text but not the time, so it counts as done without a
    // move or a signal.
    if (toTime == keyframe.time)
        return true;
    if (!quilo::RoamWidgetUtils::MoveKeyframe(keyframe.scheme, keyframe.time, toTime))
        return false;
    // Updated before the signal, so that a listener that calls Refresh finds the keyframe at its
    // new time, as does the Refresh in OnFieldEdited.
    m_keyframes.front().time = toTime;
    emit KeyframeTimeChanged(keyframe.scheme, keyframe.time, toTime);
    return true;
}

// All or nothing: the changes for all keyframes are collected first and applied in one call at the
// end, so any earlier return false leaves the store as it was.
bool KeyframeInspector::ApplyToAll(Field field, double value)
{
    // A general bound for every field, followed by the narrower ones. NaN would pass this
    // comparison, but Parse lets only finite values through.
    if (!m_pEdits || std::abs(value) > kMaxCoordinate)
        return false;
    // Both ends are excluded, so 0 and 180 degrees are refused, while the ease values below may be
    // exactly 0 or 1.
    if (field == FieldOfView && !(value > 0.0 && value < 180.0))
        return false;
    if ((field == EaseIn || field == EaseOut) && !(value >= 0.0 && value <= 1.0))
        return false;
    std::vector<KeyframeChange> changes;
    for (const KeyframeRef &keyframe : m_keyframes) {
        const std::optional<KeyframeState> state =
            KeyframeEdits::StateOf(keyframe.scheme, keyframe.time);
        if (!state)
            continue;
        KeyframeState after = *state;
        quilo::CameraPositionParam &camera = after.camera;
        switch (field) {
        case EyeX:
            camera.eye.x = value;
            break;
        case EyeY:
            camera.eye.y = value;
            break;
        case EyeZ:
            camera.eye.z = value;
            break;
        case TargetX:
            camera.target.x = value;
            break;
        case TargetY:
            camera.target.y = value;
            break;
        case TargetZ:
            camera.target.z = value;
            break;
        case FieldOfView:
            after.attributes.fieldOfView = value;
            break;
        case EaseIn:
            after.attributes.easeIn = value;
            break;
        case EaseOut:
            after.attributes.easeOut = value;
            break;
        case Chainage:
        case Offset:
        // Each keyframe is placed on the road nearest to its own eye, so one typed chainage can
        // put keyframes on different roads. Only the typed part of the place is replaced; with
        // chainage 100, offset 2 and height 1.5, typing 120 keeps the 2 and the 1.5.
        case Height: {
            // Along the road the camera moves whole: the target keeps its place relative to the
            // eye.
            std::optional<RoadPlace> place =
                m_pProject ? RoadPlaceOf(*m_pProject, Vec3(camera.eye)) : std::nullopt;
            if (!place)
                return false;
            (field == Chainage ? place->chainage
             : field == Offset ? place->offset
                               : place->height) = value;
            const std::optional<Vec3> eye = PointAt(*m_pProject, *place);
            if (!eye)
                return false;
            // Must be computed before camera.eye is overwritten. If the eye goes from (0, 0, 10)
            // to (20, 0, 10), the shift is (20, 0, 0) and a target at (5, 0, 10) moves to (25, 0,
            // 10).
            const Vec3 shift = *eye - Vec3(camera.eye);
            camera.eye = eye->ToVector3d();
            camera.target = (Vec3(camera.target) + shift).ToVector3d();
            break;
        }
        default:
            return false;
        }
        changes.push_back({keyframe.scheme, keyframe.time, *state, after});
    }
    // Reached with nothing collected when the store has none of the keyframes; the caller then
    // restores the old text.
    if (changes.empty())
        return false;
    // The name is translated separately and put into the sentence, giving for one keyframe "Set
    // the eye x of the keyframe at 12.50 s".
    const QString step = tr(kFields[field].step);
    const QString text =
        changes.size() == 1
            ? tr("Set the %1 of the keyframe at %2 s")
                  .arg(step)
                  .arg(changes.front().time, 0, 'f', 2)
            : tr("Set the %1 of %n keyframe(s)", nullptr, int(changes.size())).arg(step);
    return m_pEdits->Apply(text, changes);
}

} // namespace roamhost

// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace scene {
struct RoadProject;
}

namespace roamhost {

class KeyframeEdits;

// A keyframe the inspector shows: its scheme and its time.
struct KeyframeRef
{
    QString scheme;
    double time = 0.0;
    bool operator==(const KeyframeRef &other) const
    {
        return scheme == other.scheme && time == other.time;
    }
};

// The keyframe inspector: the numbers of the keyframes it is given (time; eye and target in
// metres; chainage, offset and height above the nearest road; field of view, interpolation and
// ease). A typed value is one undo step through the host's keyframe edits; with several
// keyframes the fields show what they share, stay empty where they differ, and a typed value
// goes to all of them.
class KeyframeInspector : public QWidget
{
    Q_OBJECT

public:
    KeyframeInspector(KeyframeEdits *pEdits, QWidget *parent = nullptr);

    // What to show: the selection, or for now the current scheme's keyframe at the time.
    void SetKeyframes(const std::vector<KeyframeRef> &keyframes);
    const std::vector<KeyframeRef> &Keyframes() const { return m_keyframes; }
    // The road the chainage fields refer to; null: they stay empty.
    void SetRoadProject(const scene::RoadProject *pProject);
    // Reads the store again (after an edit, an undo, a load).
    void Refresh();
    // What the heading says while there is no keyframe to show.
    void SetEmptyText(const QString &text);

signals:
    // A typed time moved a keyframe (through the panel, one undo step).
    void KeyframeTimeChanged(const QString &scheme, double fromTime, double toTime);

private:
    enum Field {
        Time,
        EyeX,
        EyeY,
        EyeZ,
        TargetX,
        TargetY,
        TargetZ,
        Chainage,
        Offset,
        Height,
        FieldOfView,
        EaseIn,
        EaseOut,
        FieldCount
    };

    QLineEdit *AddField(QFormLayout *pForm, Field field, const char *label, const char *name);
    void ShowValue(Field field, const std::vector<double> &values);
    void OnFieldEdited(Field field);
    void OnInterpolationChosen(int index);
    bool ApplyToAll(Field field, double value);
    bool MoveTime(double toTime);

    KeyframeEdits *m_pEdits = nullptr;
    const scene::RoadProject *m_pProject = nullptr;
    std::vector<KeyframeRef> m_keyframes;
    QLabel *m_pHeading = nullptr;
    QLineEdit *m_fields[FieldCount] = {};
    QString m_shown[FieldCount]; // what each field was given, to tell an edit from a focus change
    QComboBox *m_pInterpolation = nullptr;
    QString m_emptyText;
    bool m_refreshing = false;
};

} // namespace roamhost

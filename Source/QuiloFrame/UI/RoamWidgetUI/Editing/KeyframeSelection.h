// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "RoamSchemeEditor.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace quilo {

// The keyframes selected in the panel's Gantt chart, by scheme and time, and the last clicked
// one a Shift+click range starts from. It follows the editor's edits: a moved keyframe stays
// selected at its new time; a deleted keyframe or scheme leaves it, a renamed scheme keeps it.
class KeyframeSelection : public QObject
{
    Q_OBJECT

public:
    KeyframeSelection(const RoamSchemeEditor *pEditor, QObject *parent);
    ~KeyframeSelection() override;

    // Only keyframes the store still holds.
    KeyframeTimes Get() const;
    bool IsEmpty() const;
    bool Contains(const QString &scheme, double time) const;
    // Keyframes the store does not hold are skipped.
    void Set(const KeyframeTimes &keyframes);
    void Add(const KeyframeTimes &keyframes);
    void Toggle(const QString &scheme, double time);
    void Clear();

    void SetAnchor(const QString &scheme, double time);
    // False when there is none (nothing clicked yet, or its keyframe is gone).
    bool GetAnchor(QString &scheme, double &time) const;

Q_SIGNALS:
    // After every change; schemes are those whose selected keyframes changed.
    void Changed(const QStringList &schemes);

private:
    using Keys = std::map<QString, std::set<double>>;

    void Replace(Keys keys);
    bool Holds(const QString &scheme, double time) const;
    void OnKeyframeRemoved(const QString &scheme, double time);
    void OnKeyframesRemoved(const KeyframeTimes &keyframes);
    void OnKeyframesMoved(const KeyframeMoves &moves);
    void OnKeyframesReplaced(const QString &scheme);
    void OnSchemeRemoved(const QString &scheme);
    void OnSchemeRenamed(const QString &fromName, const QString &toName);

    const RoamSchemeEditor *m_pEditor = nullptr;
    Keys m_keys;
    QString m_anchorScheme; // empty: no anchor
    double m_anchorTime = 0.0;
};

} // namespace quilo

// SPDX-License-Identifier: BSD-3-Clause
// Internal to the module, not installed.
#pragma once

#include "RoamSchemeEditor.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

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
    // As selected, without asking the store.
    const KeyframeTimes &Keys() const;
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
    void Replace(KeyframeTimes keys);
    // Those of times that the scheme holds, ascending.
    std::vector<double> Held(const QString &scheme, const std::vector<double> &times) const;
    void OnKeyframesRemoved(const KeyframeTimes &keyframes);
    void OnKeyframesMoved(const KeyframeMoves &moves);
    void OnKeyframesReplaced(const QString &scheme);
    void OnSchemeRemoved(const QString &scheme);
    void OnSchemeRenamed(const QString &fromName, const QString &toName);

    const RoamSchemeEditor *m_pEditor = nullptr;
    KeyframeTimes m_keys;   // each scheme's times ascending, none empty
    QString m_anchorScheme; // empty: no anchor
    double m_anchorTime = 0.0;
};

} // namespace quilo

// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace roamhost {

// The eye's mean speed, m/s, over the segments between consecutive selected keyframes of the
// installed store's schemes (scheme name -> times); -1 when no scheme has two consecutive
// keyframes selected.
double SelectedSegmentSpeed(const std::map<QString, std::vector<double>> &selection);

// Roam > "Constant speed…": the segments between the panel's selected keyframes flown at a
// typed km/h, as the panel's retime of a whole scheme asks for it, in one undo step.
class ConstantSpeedAction : public QObject
{
    Q_OBJECT

public:
    explicit ConstantSpeedAction(QWidget *pWindow);

    void AddActionsTo(QMenu *pMenu);
    QAction *Action() const { return m_pAction; }
    // Retimes the selection at kilometresPerHour; false, with a message, when refused.
    bool Apply(double kilometresPerHour);

signals:
    // Why the last request did nothing, for the status bar.
    void Message(const QString &text);

private:
    void Ask();

    QWidget *m_pWindow = nullptr;
    QAction *m_pAction = nullptr;
};

} // namespace roamhost

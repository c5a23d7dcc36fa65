#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTime;
class QWidget;

namespace roamhost {

// What the host hears from the roam panel: every change of the current time, Play, Pause and
// Stop, and which scheme is current. It listens to the Qt signals the module offers to other
// code (the time indicator's TimeChanged, the player bar's buttons, the scheme tree's clicks)
// and to the player bar's clock, which shows every time the editor sets.
class RoamPanelLink : public QObject
{
    Q_OBJECT

public:
    explicit RoamPanelLink(QObject *parent = nullptr);

    // Listens to pPanel (the widget of the roam panel dock) from now on.
    void Attach(QWidget *pPanel);
    bool IsAttached() const { return !m_pPanel.isNull(); }
    // The current scheme's stored name: the one last clicked in the tree while it exists,
    // else the first of the store; empty without schemes.
    QString CurrentSchemeName() const;
    // The host set the time itself: the exact value, of which the clock shows milliseconds.
    void NoteTimeSet(double time);

signals:
    void TimeChanged(double time);
    void PlayClicked();
    void PauseClicked();
    void StopClicked();
    void CurrentSchemeChanged(const QString &name);

private slots:
    void OnIndicatorTimeChanged(double time, bool isRebuild);
    void OnClockTimeChanged(const QTime &time);
    void OnTreeItemClicked(int row);

private:
    QPointer<QWidget> m_pPanel;
    QString m_clickedScheme;
    double m_lastExactTime = 0.0;
};

} // namespace roamhost

// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QFontMetrics;
class QStatusBar;

namespace roamhost {

// Messages in a status bar that keep their reason whole: a long path in them is shortened in
// its middle to make room (again when the bar is resized), and the whole text is the bar's tool
// tip while the message shows.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    // The status line of bar, made on first use.
    static StatusLine *Of(QStatusBar *pBar);
    static void Show(QStatusBar *pBar, const QString &message, int timeout = 0);

    void Show(const QString &message, int timeout = 0);
    // The message shown whole, the one last given to Show while it still shows.
    QString FullMessage() const;

    // message fitted into width pixels: its path (the first quoted one with a folder in it,
    // else the first absolute one) elided in the middle, the rest kept.
    static QString Fit(const QString &message, const QFontMetrics &metrics, int width);

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    explicit StatusLine(QStatusBar *pBar);
    void Refit();
    int Room() const;

    QStatusBar *m_pBar = nullptr;
    QString m_full;
    QString m_fitted;
    int m_timeout = 0;
    QElapsedTimer m_shown;
};

} // namespace roamhost

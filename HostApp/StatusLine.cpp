// SPDX-License-Identifier: BSD-3-Clause
#include "StatusLine.h"

#include <QEvent>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStatusBar>

#include <algorithm>
#include <limits>

namespace roamhost {

namespace {

constexpr char kObjectName[] = "statusLine";
constexpr int kMargins = 24; // the bar's own around the message, and a little air
constexpr int kSpacing = 8;  // between the bar's widgets, their frames included

// Where the path is in message: start and length, or a length of 0.
std::pair<int, int> FindPath(const QString &message)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*[/\\\\][^\"]*)\""));
    QRegularExpressionMatch match = quoted.match(message);
    if (match.hasMatch())
        return {match.capturedStart(1), match.capturedLength(1)};
    // Unquoted: up to a blank, or a colon that ends it ("/a/b.json: reason").
    static const QRegularExpression bare(
        QStringLiteral("(?:^|(?<=[\\s(]))((?:/|[A-Za-z]:\\\\)[^\\s\"]*?)(?=:\\s|:$|[\\s)]|$)"));
    match = bare.match(message);
    if (match.hasMatch())
        return {match.capturedStart(1), match.capturedLength(1)};
    return {0, 0};
}

int Advance(const QFontMetrics &metrics, const QString &text)
{
#if QT_VERSION >= QT_VERSION_CHECK(5, 11, 0)
    return metrics.horizontalAdvance(text);
#else
    return metrics.width(text);
#endif
}

} // namespace

StatusLine::StatusLine(QStatusBar *pBar) : QObject(pBar), m_pBar(pBar)
{
    setObjectName(QLatin1String(kObjectName));
    pBar->installEventFilter(this);
    connect(pBar, &QStatusBar::messageChanged, this, [this](const QString &text) {
        // Another message took the place of ours (or it timed out): its tool tip goes with it.
        if (text != m_fitted && !m_full.isEmpty()) {
            m_full.clear();
            m_fitted.clear();
            m_pBar->setToolTip(QString());
        }
    });
}

StatusLine *StatusLine::Of(QStatusBar *pBar)
{
    if (auto *pLine =
            pBar->findChild<StatusLine *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        return pLine;
    return new StatusLine(pBar);
}

void StatusLine::Show(QStatusBar *pBar, const QString &message, int timeout)
{
    Of(pBar)->Show(message, timeout);
}

void StatusLine::Show(const QString &message, int timeout)
{
    m_full = message;
    m_timeout = timeout;
    m_shown.start();
    m_fitted = Fit(message, m_pBar->fontMetrics(), Room());
    m_pBar->setToolTip(m_fitted == message ? QString() : message);
    m_pBar->showMessage(m_fitted, timeout);
}

QString StatusLine::FullMessage() const
{
    return m_pBar->currentMessage() == m_fitted ? m_full : m_pBar->currentMessage();
}

QString StatusLine::Fit(const QString &message, const QFontMetrics &metrics, int width)
{
    if (Advance(metrics, message) <= width)
        return message;
    const auto [start, length] = FindPath(message);
    if (length == 0)
        return message;
    const QString before = message.left(start);
    const QString after = message.mid(start + length);
    const int room = std::max(0, width - Advance(metrics, before) - Advance(metrics, after));
    QString path = metrics.elidedText(message.mid(start, length), Qt::ElideMiddle, room);
    if (path.isEmpty())
        path = QString(QChar(0x2026));
    return before + path + after;
}

int StatusLine::Room() const
{
    // Not laid out yet: fitted once it shows.
    if (!m_pBar->isVisible())
        return std::numeric_limits<int>::max();
    // The message has the bar but for the permanent widgets at its right (the others hide
    // while a message shows), laid out or not yet.
    int room = m_pBar->width() - kMargins;
    for (QWidget *pChild : m_pBar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (pChild->isVisibleTo(m_pBar))
            room -= pChild->sizeHint().width() + kSpacing;
    }
    return std::max(0, room);
}

void StatusLine::Refit()
{
    if (m_full.isEmpty() || m_pBar->currentMessage() != m_fitted)
        return;
    int timeout = 0;
    if (m_timeout > 0) {
        timeout = m_timeout - static_cast<int>(m_shown.elapsed());
        if (timeout <= 0)
            return;
    }
    const QString fitted = Fit(m_full, m_pBar->fontMetrics(), Room());
    if (fitted == m_fitted)
        return;
    m_fitted = fitted;
    m_pBar->setToolTip(fitted == m_full ? QString() : m_full);
    m_pBar->showMessage(fitted, timeout);
}

bool StatusLine::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == m_pBar
        && (pEvent->type() == QEvent::Resize || pEvent->type() == QEvent::LayoutRequest
            || pEvent->type() == QEvent::Show))
        Refit();
    return QObject::eventFilter(pWatched, pEvent);
}

} // namespace roamhost

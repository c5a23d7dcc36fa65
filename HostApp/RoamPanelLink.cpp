#include "RoamPanelLink.h"

#include <QuiloRoam/RoamSchemeManager.h>

#include <QTime>
#include <QTimeEdit>
#include <QWidget>

#include <cmath>

namespace roamhost {

namespace {
constexpr char kIndicatorClass[] = "quilo::CTimeIndicatorWidget";
constexpr char kPlayerClass[] = "quilo::CPlayerWidget";
constexpr char kSchemePageClass[] = "quilo::CRoamSchemeManagerPage";
constexpr double kClockResolution = 0.0005; // half a millisecond

std::vector<std::shared_ptr<quilo::CRoamScheme>> StoreSchemes()
{
    std::vector<std::shared_ptr<quilo::CRoamScheme>> schemes;
    if (quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance())
        pStore->Items(schemes);
    return schemes;
}
} // namespace

RoamPanelLink::RoamPanelLink(QObject *parent) : QObject(parent) {}

void RoamPanelLink::Attach(QWidget *pPanel)
{
    if (m_pPanel)
        m_pPanel->disconnect(this);
    m_pPanel = pPanel;
    m_clickedScheme.clear();
    if (!pPanel)
        return;
    // The module exports these signals by their signatures; its classes stay hidden.
    for (QObject *pChild : pPanel->findChildren<QObject *>()) {
        if (pChild->inherits(kIndicatorClass)) {
            connect(pChild, SIGNAL(TimeChanged(double, bool)), this,
                    SLOT(OnIndicatorTimeChanged(double, bool)));
        } else if (pChild->inherits(kPlayerClass)) {
            connect(pChild, SIGNAL(PlayClicked()), this, SIGNAL(PlayClicked()));
            connect(pChild, SIGNAL(PauseClicked()), this, SIGNAL(PauseClicked()));
            connect(pChild, SIGNAL(StopClicked()), this, SIGNAL(StopClicked()));
            for (QTimeEdit *pClock : pChild->findChildren<QTimeEdit *>())
                connect(pClock, &QTimeEdit::timeChanged, this, &RoamPanelLink::OnClockTimeChanged);
        } else if (pChild->inherits(kSchemePageClass)) {
            connect(pChild, SIGNAL(OnClickTreeItem(int)), this, SLOT(OnTreeItemClicked(int)));
        }
    }
    emit CurrentSchemeChanged(CurrentSchemeName());
}

QString RoamPanelLink::CurrentSchemeName() const
{
    const auto schemes = StoreSchemes();
    for (const auto &pScheme : schemes) {
        if (pScheme && pScheme->GetName() == m_clickedScheme)
            return m_clickedScheme;
    }
    return schemes.empty() || !schemes.front() ? QString() : schemes.front()->GetName();
}

void RoamPanelLink::NoteTimeSet(double time)
{
    m_lastExactTime = time;
}

void RoamPanelLink::OnIndicatorTimeChanged(double time, bool)
{
    m_lastExactTime = time;
    emit TimeChanged(time);
}

void RoamPanelLink::OnClockTimeChanged(const QTime &time)
{
    const double seconds = time.msecsSinceStartOfDay() / 1000.0;
    // The clock shows milliseconds: keep the exact time when it is the one shown.
    if (std::fabs(seconds - m_lastExactTime) <= kClockResolution)
        emit TimeChanged(m_lastExactTime);
    else
        emit TimeChanged(seconds);
}

void RoamPanelLink::OnTreeItemClicked(int row)
{
    const auto schemes = StoreSchemes();
    if (row < 0 || size_t(row) >= schemes.size() || !schemes[size_t(row)])
        return;
    const QString previous = CurrentSchemeName();
    m_clickedScheme = schemes[size_t(row)]->GetName();
    if (m_clickedScheme != previous)
        emit CurrentSchemeChanged(m_clickedScheme);
}

} // namespace roamhost

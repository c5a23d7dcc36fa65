#include "RoamPanelLink.h"

#include "PanelEditing.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamPanelEvent.h>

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

// The link's answers to the panel's broadcasts; every event lets the broadcast go on.
class RoamPanelLink::Handler : public quilo::IRoamPanelEventHandler
{
public:
    explicit Handler(RoamPanelLink &link) : m_link(link) {}

    bool OnRoamPanelCreated(quilo::CRoamPanel *) override { return true; }
    bool CreateRoamScheme(quilo::CRoamScheme *) override { return true; }
    bool CreateRoamAction(QStandardItem *) override { return true; }
    bool CreateKeyFrame(quilo::CRoamScheme *pRoamScheme, double time) override
    {
        return pRoamScheme && m_link.CaptureKeyframe(pRoamScheme->GetName(), time);
    }
    bool DumpRoamObject(QStandardItem *) override { return true; }
    bool OnCurrentTimeChanged(double currentTime, bool) override
    {
        m_link.m_lastExactTime = currentTime;
        emit m_link.TimeChanged(currentTime);
        return true;
    }
    bool OnCurrentSchemeChanged(quilo::CRoamScheme *pRoamScheme) override
    {
        m_link.OnSchemeMadeCurrent(pRoamScheme ? pRoamScheme->GetName() : QString());
        return true;
    }
    bool SelectedTreeItemsChanged(const QList<QStandardItem *> &) override { return true; }
    bool RenameRoamSubAction(QStandardItem *, const QString &) override { return true; }
    bool RenameRoamAction(QStandardItem *, const QString &) override { return true; }
    bool RenameRoamScheme(quilo::CRoamScheme *, const QString &) override { return true; }
    bool DeleteRoamScheme(quilo::CRoamScheme *) override { return true; }
    bool DeleteRoamAction(QStandardItem *) override { return true; }
    bool DeleteRoamSubAction(QStandardItem *) override { return true; }
    bool PlayRoam(bool, quilo::CRoamScheme *, quilo::CRoamPanel *) override
    {
        emit m_link.PlayClicked();
        return true;
    }
    bool PauseRoam() override
    {
        emit m_link.PauseClicked();
        return true;
    }
    bool StopRoam() override
    {
        emit m_link.StopClicked();
        return true;
    }

private:
    RoamPanelLink &m_link;
};

RoamPanelLink::RoamPanelLink(QObject *parent)
    : QObject(parent), m_pHandler(std::make_unique<Handler>(*this))
{}

RoamPanelLink::~RoamPanelLink()
{
    Detach();
}

void RoamPanelLink::Attach(QWidget *pPanel)
{
    Detach();
    m_pPanel = pPanel;
    m_clickedScheme.clear();
    if (!pPanel)
        return;
    if (quilo::RoamPanelEvent *pEvents = panelediting::Events()) {
        pEvents->AddHandler(m_pHandler.get());
        m_editing = panelediting::EnableEditing();
    } else {
        ListenToSignals(pPanel);
    }
    emit CurrentSchemeChanged(CurrentSchemeName());
}

void RoamPanelLink::Detach()
{
    if (!m_pPanel)
        return;
    if (quilo::RoamPanelEvent *pEvents = panelediting::Events())
        pEvents->RemoveHandler(m_pHandler.get());
    m_pPanel->disconnect(this);
    m_editing = false;
}

void RoamPanelLink::ListenToSignals(QWidget *pPanel)
{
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
}

QString RoamPanelLink::CurrentSchemeName() const
{
    if (m_editing)
        return panelediting::CurrentSchemeName();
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
    OnSchemeMadeCurrent(schemes[size_t(row)]->GetName());
}

void RoamPanelLink::OnSchemeMadeCurrent(const QString &name)
{
    const QString previous = CurrentSchemeName();
    m_clickedScheme = name;
    if (CurrentSchemeName() != previous)
        emit CurrentSchemeChanged(CurrentSchemeName());
}

bool RoamPanelLink::CaptureKeyframe(const QString &schemeName, double time)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    return pStore && m_cameraSource && pStore->SetKeyframe(schemeName, time, m_cameraSource());
}

} // namespace roamhost

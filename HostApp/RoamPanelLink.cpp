// SPDX-License-Identifier: BSD-3-Clause
#include "RoamPanelLink.h"

#include <QuiloRoam/RoamSchemeManager.h>
#include <RoamPanelEvent.h>
#include <RoamWidgetUtils.h>

#include <QWidget>

namespace roamhost {

// The link's answers to the panel's broadcasts; every event lets the broadcast go on.
class RoamPanelLink::Handler : public quilo::RoamPanelEventHandlerBase
{
public:
    explicit Handler(RoamPanelLink &link) : m_link(link) {}

    bool CreateKeyFrame(quilo::CRoamScheme *pRoamScheme, double time) override
    {
        // Here the result tells whether a keyframe was stored: false without a scheme or when the
        // capture fails.
        return pRoamScheme && m_link.CaptureKeyframe(pRoamScheme->GetName(), time);
    }
    bool OnCurrentTimeChanged(double currentTime, bool) override
    {
        emit m_link.TimeChanged(currentTime);
        return true;
    }
    bool OnCurrentSchemeChanged(quilo::CRoamScheme *pRoamScheme) override
    {
        emit m_link.CurrentSchemeChanged(pRoamScheme ? pRoamScheme->GetName() : QString());
        return true;
    }
    bool OnKeyframeSelectionChanged() override
    {
        emit m_link.SelectionChanged();
        return true;
    }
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

// The handler keeps a reference to this link, and the link owns it.
RoamPanelLink::RoamPanelLink(QObject *parent)
    : QObject(parent), m_pHandler(std::make_unique<Handler>(*this))
{}

RoamPanelLink::~RoamPanelLink()
{
    // Must come before the members go: the broadcaster holds a raw pointer to the handler, which
    // m_pHandler then deletes.
    Detach();
    quilo::RoamWidgetUtils::SetFineZoom(false);
    quilo::RoamWidgetUtils::SetLongTimeLabels(false);
}

void RoamPanelLink::Attach(QWidget *pPanel)
{
    // Leaves the old panel first, so the handler is not registered twice; a null pPanel therefore
    // just detaches.
    Detach();
    m_pPanel = pPanel;
    quilo::RoamPanelEvent *pEvents = pPanel ? quilo::RoamWidgetUtils::GetRoamPanelEvent() : nullptr;
    if (!pEvents)
        return;
    pEvents->AddHandler(m_pHandler.get());
    m_editing = quilo::RoamWidgetUtils::SetKeyframeEditingEnabled(true);
    // Zoom to fit fills the view, and the ruler reads hours past an hour.
    quilo::RoamWidgetUtils::SetFineZoom(true);
    quilo::RoamWidgetUtils::SetLongTimeLabels(true);
    // Comes last, with m_editing already set, and tells listeners of a scheme that was current
    // before the handler listened.
    emit CurrentSchemeChanged(CurrentSchemeName());
}

// The old panel's broadcaster, while it lives, forgets the handler.
void RoamPanelLink::Detach()
{
    // A QPointer, so it is also null once the panel widget has been destroyed; the broadcaster is
    // then not asked for.
    if (!m_pPanel)
        return;
    if (quilo::RoamPanelEvent *pEvents = quilo::RoamWidgetUtils::GetRoamPanelEvent())
        pEvents->RemoveHandler(m_pHandler.get());
    m_pPanel = nullptr;
    m_editing = false;
}

QString RoamPanelLink::CurrentSchemeName() const
{
    return quilo::RoamWidgetUtils::GetCurrentSchemeName();
}

bool RoamPanelLink::CaptureKeyframe(const QString &schemeName, double time)
{
    quilo::CRoamSchemeManager *pStore = quilo::CRoamSchemeManager::GetInstance();
    // Without a camera source there is nothing to store, and the capture fails.
    if (!pStore || !m_cameraSource)
        return false;
    const std::shared_ptr<quilo::CRoamScheme> pScheme = pStore->Item(schemeName);
    // Has to be asked before SetKeyframe, after which the time would be found in either case. The
    // time is compared exactly.
    const bool existed = pScheme && pScheme->GetSchemeData().count(time);
    if (!pStore->SetKeyframe(schemeName, time, m_cameraSource()))
        return false;
    // A replaced keyframe keeps its attributes; a new one sees as the view did.
    if (!existed && m_fieldOfViewSource) {
        // Starts from the defaults and changes the field of view alone. Attributes equal to the
        // defaults are not stored, as a keyframe without an entry reads as having them.
        quilo::KeyframeAttributes attributes;
        attributes.fieldOfView = m_fieldOfViewSource();
        if (attributes != quilo::KeyframeAttributes())
            pStore->SetKeyframeAttributes(schemeName, time, attributes);
    }
    return true;
}

} // namespace roamhost

#include "RoamPanelHooks.h"

#include <QWidget>

namespace quilo {

IRoamPanelHooks *IRoamPanelHooks::Find(const QWidget *pWidget)
{
    for (const QWidget *pCurrent = pWidget; pCurrent; pCurrent = pCurrent->parentWidget()) {
        if (auto *pHooks = dynamic_cast<IRoamPanelHooks *>(const_cast<QWidget *>(pCurrent)))
            return pHooks;
    }
    return nullptr;
}

} // namespace quilo

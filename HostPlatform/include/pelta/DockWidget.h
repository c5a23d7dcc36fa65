// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include "IDock.h"
#include "OwnerPtr.h"
#include <pelta/pelta_export.h>

#include <QDockWidget>
#include <QPointer>

#include <string>

namespace pelta {

// A dock of the host window: a QDockWidget registered under an id.
class PELTA_EXPORT DockWidget : public QDockWidget, public IDock
{
public:
    DockWidget(const std::wstring &id, const std::wstring &title, QWidget *parent = nullptr);
    ~DockWidget() override;

    const std::wstring &GetId() const { return m_id; }

    IWidget *GetWidget() const override;
    void SetWidget(OwnerPtr<IWidget> widget) override;
    void Show() override;
    void Hide() override;
    void Activate() override;

private:
    std::wstring m_id;
    IWidget *m_pWidget = nullptr;
    QPointer<QWidget> m_pQtWidget;      // guards m_pWidget while Qt parenthood owns it
    OwnerPtr<IWidget> m_pForeignWidget; // a hosted widget that is no QWidget
};

} // namespace pelta

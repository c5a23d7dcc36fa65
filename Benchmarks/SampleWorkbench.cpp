// SPDX-License-Identifier: BSD-3-Clause
#include "SampleWorkbench.h"

#include <QDir>

namespace roambench {

// Loads the bundled sample file into a store and installs it before the window is built on it; the
// destructor withdraws the store unless another has taken its place.
QString SampleSchemesPath()
{
    return QDir(QStringLiteral(ROAM_EXAMPLES_DIR)).filePath(QStringLiteral("sample-schemes.json"));
}

SampleWorkbench::SampleWorkbench() : m_window(Load())
{
    m_window.ShowRoamPanel();
}

SampleWorkbench::~SampleWorkbench()
{
    if (quilo::CRoamSchemeManager::GetInstance() == &m_store)
        quilo::CRoamSchemeManager::SetInstance(nullptr);
}

const QString &SampleWorkbench::Load()
{
    // Static, so that the returned reference stays valid after the call.
    static const QString path = SampleSchemesPath();
    m_store.SetFilePath(path);
    m_store.Load();
    quilo::CRoamSchemeManager::SetInstance(&m_store);
    return path;
}

} // namespace roambench

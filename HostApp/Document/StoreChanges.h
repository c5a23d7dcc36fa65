#pragma once

#include <QString>
#include <QuiloRoam/CameraPositionParam.h>

#include <map>
#include <utility>
#include <vector>

namespace roamhost {

// Tells whether the installed store differs from the state it was last marked clean in.
// Compares a copy of the schemes, since the store offers no revision yet.
class StoreChanges
{
public:
    void MarkClean();
    bool IsModified() const;

private:
    using Snapshot = std::vector<std::pair<QString, std::map<double, quilo::CameraPositionParam>>>;
    static Snapshot Take();

    Snapshot m_clean;
};

} // namespace roamhost

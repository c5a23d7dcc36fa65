#include "pelta/ChildCreation.h"

#include <QHash>

namespace pelta {

namespace {
// Class name -> the creations still to pass before the armed failure.
QHash<QByteArray, int> &ArmedFailures()
{
    static QHash<QByteArray, int> failures;
    return failures;
}
} // namespace

void ChildCreation::FailCreation(const QByteArray &className, int nth)
{
    ArmedFailures().insert(className, qMax(1, nth));
}

void ChildCreation::Reset()
{
    ArmedFailures().clear();
}

bool ChildCreation::ConsumeFailure(const char *className)
{
    auto &failures = ArmedFailures();
    if (failures.isEmpty())
        return false;
    const auto it = failures.find(QByteArray(className));
    if (it == failures.end())
        return false;
    if (--it.value() > 0)
        return false;
    failures.erase(it);
    return true;
}

} // namespace pelta

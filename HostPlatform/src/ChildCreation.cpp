// SPDX-License-Identifier: BSD-3-Clause
#include "pelta/ChildCreation.h"

#include <QList>

namespace pelta {

namespace {

struct ArmedFailure
{
    QByteArray className;
    QString parentName; // empty: any parent
    int remaining = 1;  // matching creations still to come, this one included
};

QList<ArmedFailure> &ArmedFailures()
{
    static QList<ArmedFailure> failures;
    return failures;
}

} // namespace

void ChildCreation::FailCreation(const QByteArray &className, int nth, const QString &parentName)
{
    ArmedFailures().append(ArmedFailure{className, parentName, qMax(1, nth)});
}

void ChildCreation::Reset()
{
    ArmedFailures().clear();
}

bool ChildCreation::ConsumeFailure(const char *className, const QObject *pParent)
{
    QList<ArmedFailure> &failures = ArmedFailures();
    bool fails = false;
    // Every armed failure that matches counts this creation.
    for (auto it = failures.begin(); it != failures.end();) {
        const bool matches =
            it->className == className
            && (it->parentName.isEmpty() || (pParent && pParent->objectName() == it->parentName));
        if (matches && --it->remaining == 0) {
            fails = true;
            it = failures.erase(it);
        } else {
            ++it;
        }
    }
    return fails;
}

} // namespace pelta

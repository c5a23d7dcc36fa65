// SPDX-License-Identifier: BSD-3-Clause
#pragma once

// The check every test program's cleanup() makes: no top-level widget outlives its
// test case. Qt only, so that a program linking none of the module can use it.

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <initializer_list>

namespace testsupport {

// The top-level widgets still alive, other than kept, as "class 'name'" in one line; an
// empty string when there are none. Deletions already asked for (deleteLater) happen first.
inline QString LeftoverWindows(std::initializer_list<const QWidget *> kept = {})
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList left;
    for (const QWidget *pWidget : QApplication::topLevelWidgets()) {
        if (std::find(kept.begin(), kept.end(), pWidget) != kept.end())
            continue;
        left.append(QStringLiteral("%1 '%2'").arg(
            QString::fromLatin1(pWidget->metaObject()->className()), pWidget->objectName()));
    }
    return left.isEmpty()
               ? QString()
               : QStringLiteral("top-level widgets left: ") + left.join(QStringLiteral(", "));
}

} // namespace testsupport

// Fails the test case unless every top-level widget it made is gone; the arguments are
// the windows the program keeps across cases (made in initTestCase).
#define VERIFY_NO_WINDOW_LEFT(...)                                                                 \
    do {                                                                                           \
        const QString left_ = testsupport::LeftoverWindows({__VA_ARGS__});                         \
        QVERIFY2(left_.isEmpty(), qPrintable(left_));                                              \
    } while (false)

// SPDX-License-Identifier: BSD-3-Clause
#include "SchemeFormat.h"

#include <QLocale>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace quilo {

namespace {

#ifdef Q_OS_UNIX
// "a named pipe": what a file of this mode is, for a file that is not a regular one.
QString FileKind(mode_t mode)
{
    // A mode holds a single file type, so at most one of these tests matches and their order is
    // free.
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    // Also what a regular file would get, so callers have to rule that out first.
    return QStringLiteral("a special file");
}
#endif

} // namespace

QString NumberText(double value)
{
    // Shortest round-trip form: 0.1 gives "0.1", not 0.10000000000000001. QString::number ignores
    // the locale, so the decimal separator stays a point.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

const char *InterpolationName(KeyframeInterpolation interpolation)
{
    switch (interpolation) {
    case KeyframeInterpolation::Smooth:
        return "smooth";
    case KeyframeInterpolation::Linear:
        return "linear";
    case KeyframeInterpolation::Hold:
        return "hold";
    }
    // Reached when the enum holds a number outside its three names, as a cast can produce;
    // AttributesProblem relies on this null to detect it.
    return nullptr;
}

bool IsFieldOfView(double degrees)
{
    // NaN fails both comparisons and is refused too, as in IsEase.
    return degrees > 0.0 && degrees < kMaxFieldOfView;
}

bool IsEase(double amount)
{
    return amount >= 0.0 && amount <= 1.0;
}

QString AttributesProblem(const KeyframeAttributes &attributes)
{
    // Checks run in a fixed order and stop at the first failure: with a field of view of 180 and
    // an ease in of 2, just the field of view is reported.
    if (!IsFieldOfView(attributes.fieldOfView)) {
        return QStringLiteral("the field of view %1 is not between 0 and 180 degrees")
            .arg(NumberText(attributes.fieldOfView));
    }
    if (!InterpolationName(attributes.interpolation)) {
        // Such a value has no name, so its number is shown.
        return QStringLiteral("the interpolation %1 is not smooth, linear or hold")
            .arg(static_cast<int>(attributes.interpolation));
    }
    if (!IsEase(attributes.easeIn))
        return QStringLiteral("the ease in %1 is not between 0 and 1")
            .arg(NumberText(attributes.easeIn));
    if (!IsEase(attributes.easeOut))
        return QStringLiteral("the ease out %1 is not between 0 and 1")
            .arg(NumberText(attributes.easeOut));
    return QString();
}

QString SchemeWhere(int nScheme)
{
    return QStringLiteral("schemes[%1]").arg(nScheme);
}

QString KeyframeWhere(int nScheme, int nKeyframe)
{
    return SchemeWhere(nScheme) + QStringLiteral(".keyframes[%1]").arg(nKeyframe);
}

QString ComponentWhere(int nScheme, int nKeyframe, const char *vectorName, int nComponent)
{
    // The first arg fills %1 with the vector's name, the second %2 with the component.
    return KeyframeWhere(nScheme, nKeyframe)
           + QStringLiteral(".camera.%1[%2]").arg(QLatin1String(vectorName)).arg(nComponent);
}

#ifdef Q_OS_UNIX
QString NotRegular(mode_t mode)
{
    return QStringLiteral("it is %1, not a regular file").arg(FileKind(mode));
}
#endif

QString TooLarge(qint64 size)
{
    // The "256 MiB" is fixed text, unlike %2: change it together with kMaxFileBytes.
    return QStringLiteral("it holds %1 bytes, more than the %2 bytes (256 MiB) a scheme file may "
                          "hold")
        .arg(size)
        .arg(kMaxFileBytes);
}

QString SymbolicLinkLoop()
{
    return QStringLiteral("it is a symbolic link that leads round in a loop");
}

} // namespace quilo

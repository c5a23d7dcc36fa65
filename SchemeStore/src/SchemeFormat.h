#pragma once
// Internal, not installed: what the scheme file's reader, writer and the store share.

#include "QuiloRoam/CameraPositionParam.h"
#include "QuiloRoam/KeyframeAttributes.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/types.h>
#endif

#include <map>
#include <utility>

namespace quilo {

constexpr char kFormatName[] = "QuiloRoamSchemes";
constexpr int kFormatVersion = 1;
constexpr int kVectorSize = 3;
// The largest scheme file Load reads, and so the largest Save writes.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

constexpr char kFieldOfViewKey[] = "fieldOfView";
constexpr char kInterpolationKey[] = "interpolation";
constexpr char kEaseInKey[] = "easeIn";
constexpr char kEaseOutKey[] = "easeOut";
constexpr double kMaxFieldOfView = 180.0; // degrees, not included; nor is 0

using KeyframeMap = std::map<double, CameraPositionParam>;
using AttributeMap = std::map<double, KeyframeAttributes>;
// By keyframe time: the foreign members of the keyframe, then of its camera, as JSON text.
using ForeignKeyframeMap = std::map<double, std::pair<QByteArray, QByteArray>>;

// The shortest text that reads back as the same number.
QString NumberText(double value);

// The interpolation's name in a file, or null for a value that is none of them.
const char *InterpolationName(KeyframeInterpolation interpolation);
bool IsFieldOfView(double degrees);
bool IsEase(double amount);
// Why attributes cannot be a keyframe's ("the ease in 2 is not between 0 and 1"), or empty.
QString AttributesProblem(const KeyframeAttributes &attributes);

// "schemes[2]", "schemes[2].keyframes[5]", "schemes[2].keyframes[5].camera.eye[1]".
QString SchemeWhere(int nScheme);
QString KeyframeWhere(int nScheme, int nKeyframe);
QString ComponentWhere(int nScheme, int nKeyframe, const char *vectorName, int nComponent);

#ifdef Q_OS_UNIX
// "it is a named pipe, not a regular file".
QString NotRegular(mode_t mode);
#endif
QString TooLarge(qint64 size);
QString SymbolicLinkLoop();

} // namespace quilo

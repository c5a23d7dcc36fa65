// SPDX-License-Identifier: BSD-3-Clause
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

#include <algorithm>
#include <atomic>
#include <map>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

// The first entry of map at or after time, looked for from it on, every entry before it lying
// before time: a few steps for the next of a group of close times, a tree search for a far one.
template <typename Map, typename Iterator>
Iterator LowerBoundFrom(Map &map, Iterator it, double time)
{
    constexpr int kSteps = 4;
    for (int step = 0; step < kSteps && it != map.end(); ++step, ++it) {
        if (!(it->first < time))
            return it;
    }
    return it == map.end() ? it : map.lower_bound(time);
}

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

// Runs task(0), ..., task(count - 1) on up to maxThreads threads, the calling one among them.
// A save formats about ten numbers a keyframe, a load reads as many; spread over the cores,
// a large store costs little more than its file. Threads that cannot be started leave their
// share to the others.
template <typename Task>
void RunInParallel(int count, int maxThreads, const Task &task)
{
    std::atomic<int> next{0};
    const auto work = [&next, count, &task] {
        for (int n = next++; n < count; n = next++)
            task(n);
    };
    const int threadCount =
        std::min({static_cast<int>(std::thread::hardware_concurrency()), maxThreads, count});
    std::vector<std::thread> threads;
    for (int n = 1; n < threadCount; ++n) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error &) {
            break;
        }
    }
    work();
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace quilo

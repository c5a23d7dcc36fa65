// SPDX-License-Identifier: BSD-3-Clause
#include "RoadProjectInfo.h"

#include "RoadModel.h"

#include <QDir>
#include <QJsonArray>

namespace scene {

namespace {

// Summarises a loaded road project as one JSON object, reading the model and changing nothing in
// it. RoadProjectInfo gathers the roads, then the terrain surfaces, then what the import report
// holds; RoadInfo condenses each road to counts, stations and dimensions. Road lengths and
// stations are written as numbers in metres, whatever the document's unit; only a road's "start"
// and "end" are text in its display style.
QString UnitName(LinearUnit unit)
{
    switch (unit) {
    case LinearUnit::Foot:
        return QStringLiteral("foot");
    case LinearUnit::UsSurveyFoot:
        return QStringLiteral("USSurveyFoot");
    case LinearUnit::Metre:
        break;
    }
    // Metre arrives here through its break, as would a value outside the enum, so each path
    // returns a name.
    return QStringLiteral("meter");
}

// True when at least one curve parameter is positive. RoadInfo asks only after ruling out radius,
// lengthIn and lengthOut, so there curveLength alone decides.
bool HasCurve(const ProfilePoint &point)
{
    return point.curveLength > 0.0 || point.lengthIn > 0.0 || point.lengthOut > 0.0
           || point.radius > 0.0;
}

QJsonObject RoadInfo(const Road &road)
{
    const double length = Length(road);
    int lines = 0;
    int arcs = 0;
    int clothoids = 0;
    for (const PlanElement &element : road.plan) {
        switch (Kind(element)) {
        case PlanElementKind::Line:
            ++lines;
            break;
        case PlanElementKind::Arc:
            ++arcs;
            break;
        case PlanElementKind::Clothoid:
            ++clothoids;
            break;
        }
    }
    int pvis = 0;
    int parabolas = 0;
    int unsymmetrical = 0;
    int circles = 0;
    for (const ProfilePoint &point : road.profile) {
        // The order of the tests matters: each point is counted once, under the first kind that
        // fits, so the four counts add up to the profile's size. A point with radius 500 and
        // curveLength 80 counts as a circle only; lengthIn 40 with lengthOut 0 is enough for
        // unsymmetrical.
        if (point.radius > 0.0)
            ++circles;
        else if (point.lengthIn > 0.0 || point.lengthOut > 0.0)
            ++unsymmetrical;
        else if (HasCurve(point))
            ++parabolas;
        else
            ++pvis;
    }
    QJsonArray speeds;
    // The single design speed stands in only when the list is empty: 80 gives one entry at
    // chainage 0. With neither, the array stays empty.
    if (road.designSpeeds.empty() && road.designSpeed > 0.0)
        speeds.append(QJsonObject{{QStringLiteral("chainage"), 0.0},
                                  {QStringLiteral("speed"), road.designSpeed}});
    for (const DesignSpeed &speed : road.designSpeeds)
        speeds.append(QJsonObject{{QStringLiteral("chainage"), speed.chainage},
                                  {QStringLiteral("speed"), speed.speed}});
    // With station equations, endStation minus startStation need not equal length: from station
    // 1000 over 500 m, an equation at internal 1200 counting on from 1300 ends at 1600.
    return QJsonObject{
        {QStringLiteral("name"), road.name},
        {QStringLiteral("start"), FormatStation(road, 0.0)},
        {QStringLiteral("end"), FormatStation(road, length)},
        {QStringLiteral("startStation"), StationAt(road, 0.0)},
        {QStringLiteral("endStation"), StationAt(road, length)},
        {QStringLiteral("length"), length},
        {QStringLiteral("stationEquations"), static_cast<int>(road.stationEquations.size())},
        {QStringLiteral("elements"), QJsonObject{{QStringLiteral("line"), lines},
                                                 {QStringLiteral("arc"), arcs},
                                                 {QStringLiteral("clothoid"), clothoids}}},
        {QStringLiteral("profile"), QJsonObject{{QStringLiteral("pvi"), pvis},
                                                {QStringLiteral("paraCurve"), parabolas},
                                                {QStringLiteral("unsymParaCurve"), unsymmetrical},
                                                {QStringLiteral("circCurve"), circles}}},
        {QStringLiteral("groundProfilePoints"), static_cast<int>(road.groundProfile.size())},
        {QStringLiteral("designSpeeds"), speeds},
        {QStringLiteral("lanes"), road.lanes},
        {QStringLiteral("width"), road.width},
        {QStringLiteral("oneWay"), road.oneWay},
    };
}

} // namespace

QJsonObject RoadProjectInfo(const RoadProject &project)
{
    QJsonArray roads;
    for (const Road &road : project.roads)
        roads.append(RoadInfo(road));
    QJsonArray surfaces;
    for (size_t i = 0; i < project.surfaces.size(); ++i) {
        const Terrain &surface = project.surfaces[i];
        // In Qt top() is the rectangle's y, its smaller y when the height is not negative, so it
        // supplies minY although y points north here.
        const QRectF bounds = surface.Bounds();
        // The index is compared with project.terrain to flag the surface in use; at -1, level
        // ground, none is flagged.
        surfaces.append(
            QJsonObject{{QStringLiteral("name"), surface.Name()},
                        {QStringLiteral("terrain"), static_cast<int>(i) == project.terrain},
                        {QStringLiteral("points"), static_cast<int>(surface.Points().size())},
                        {QStringLiteral("faces"), static_cast<int>(surface.Faces().size())},
                        {QStringLiteral("bounds"),
                         QJsonObject{{QStringLiteral("minX"), bounds.left()},
                                     {QStringLiteral("minY"), bounds.top()},
                                     {QStringLiteral("maxX"), bounds.right()},
                                     {QStringLiteral("maxY"), bounds.bottom()},
                                     {QStringLiteral("minZ"), surface.MinElevation()},
                                     {QStringLiteral("maxZ"), surface.MaxElevation()}}}});
    }
    QJsonObject skipped;
    // Iterators give both name and count, where a range-based loop over a QMap yields values only.
    for (auto it = project.report.skipped.constBegin(); it != project.report.skipped.constEnd();
         ++it)
        skipped.insert(it.key(), it.value());
    QJsonObject info{
        {QStringLiteral("units"), UnitName(project.unit)},
        {QStringLiteral("roads"), roads},
        {QStringLiteral("surfaces"), surfaces},
        {QStringLiteral("warnings"), QJsonArray::fromStringList(project.report.warnings)},
        {QStringLiteral("skipped"), skipped},
    };
    // Without a source file the key is left out rather than written empty, so readers must test
    // for its presence.
    if (!project.sourceFile.isEmpty())
        info.insert(QStringLiteral("landxml"), QDir::toNativeSeparators(project.sourceFile));
    return info;
}

} // namespace scene

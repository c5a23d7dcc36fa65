// SPDX-License-Identifier: BSD-3-Clause
#include "RoadProjectReader.h"

#include "DuplicateKeys.h"
#include "LandXmlReader.h"
#include "Limits.h"
#include "NumberChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace scene {

namespace {

// Turns a road project's JSON, or a LandXML file given in its place, into a RoadProject, or into
// one sentence saying what is wrong with it. LoadRoadProject reads the bytes and tells the two
// kinds of file apart; ReadRoadProject refuses duplicate keys, parses the JSON and hands it to a
// DocumentReader. That reader checks the format and version, then either reads the roads listed in
// the document or loads the linked LandXML file and lays the overrides on top. Problems travel
// back as a false return beside a stored text, and the caller's project is replaced after the
// whole JSON document has passed.
constexpr char kFormatName[] = "QuiloRoadProject";
// The highest version accepted. Read takes whole versions from 1 up to this one, so raising it
// makes documents of the new version pass at once; their new members need reading first.
constexpr int kFormatVersion = 2;
// An array and not a pointer, because RoadFileFor takes the suffix length from its sizeof.
constexpr char kSchemeSuffix[] = "-schemes";
constexpr char kRoadSuffix[] = "-road";

// Numbers for messages, with at most 10 significant digits, so a computed 0.30000000000000004 is
// shown as 0.3.
QString NumberText(double value)
{
    return QString::number(value, 'g', 10);
}

// Why value does not have type ("is missing", "is not a number"...), or null when it has.
const char *TypeMismatch(const QJsonValue &value, QJsonValue::Type type)
{
    // The type is compared before the undefined test, so the reasons below are reached by
    // mismatches alone. A JSON null is a value and not a missing member: asked for a number, it
    // gives "is not a number". The results are string literals, so callers may keep the pointer.
    if (value.type() == type)
        return nullptr;
    if (value.isUndefined())
        return "is missing";
    switch (type) {
    case QJsonValue::Double:
        return "is not a number";
    case QJsonValue::String:
        return "is not a string";
    case QJsonValue::Array:
        return "is not an array";
    case QJsonValue::Object:
        return "is not an object";
    case QJsonValue::Bool:
        return "is not true or false";
    default:
        return "has the wrong type";
    }
}

// Reads a parsed document in one pass, stopping at the first value that does
// not fit; the caller keeps the result only when it succeeds.
class DocumentReader
{
public:
    // baseDirectory resolves a relative "landxml" path.
    explicit DocumentReader(const QString &baseDirectory) : m_baseDirectory(baseDirectory) {}
    bool Read(const QJsonDocument &document, RoadProject &project);
    // Empty until a check fails, so it has a meaning once Read has returned false.
    QString Problem() const { return m_problem; }

private:
    // Optional excuses a member that is absent. One that is present with the wrong type, null
    // included, is still refused.
    enum Presence { Required, Optional };

    bool ReadRoad(const QJsonValue &value, const QString &where, Road &road);
    // Version 2: the roads and terrain of a LandXML file, with overrides.
    bool ReadLinked(const QJsonObject &root, RoadProject &project);
    bool ReadCentreline(const QJsonObject &object, const QString &where, Road &road);
    bool ReadRadii(const QJsonObject &object, const QString &where, Road &road);
    bool ReadProfile(const QJsonObject &object, const QString &where, Road &road);
    bool ReadStructures(const QJsonObject &object, const QString &where, Road &road);
    // Reads object[key] into *pValue; an absent optional member leaves it alone.
    bool ReadNumber(const QJsonObject &object, const char *key, const QString &where,
                    double *pValue, Presence presence = Required,
                    Quantity quantity = Quantity::Number);
    // The same, refusing a number outside range.
    bool ReadNumber(const QJsonObject &object, const char *key, const QString &where,
                    const limits::Range &range, double *pValue, Presence presence = Required);
    // The value is written with 10 significant digits and the limits through limits::Number. It
    // returns false like Fail, so a caller can return the call itself.
    bool OutOfRange(const QString &field, double value, const limits::Range &range)
    {
        return Fail(QStringLiteral("%1 is %2, outside %3 to %4")
                        .arg(field, NumberText(value), limits::Number(range.low),
                             limits::Number(range.high)));
    }
    bool ReadArray(const QJsonObject &object, const char *key, const QString &where,
                   QJsonArray *pArray, Presence presence = Required);
    // Stores the problem and returns false, which lets a check end with "return Fail(...)". A
    // second call would overwrite the first text, so callers must return as soon as one check has
    // failed.
    bool Fail(const QString &problem)
    {
        m_problem = problem;
        return false;
    }
    bool Fail(const QString &where, const char *reason)
    {
        return Fail(where + QLatin1Char(' ') + QLatin1String(reason));
    }

    // Used for a relative "landxml" path; a document that lists its own roads does not need it.
    QString m_baseDirectory;
    QString m_problem;
};

// At the top level where is empty and the bare key is the name, so "version" gets no leading dot;
// inside "roads[0]" the key "width" becomes "roads[0].width".
QString Member(const QString &where, const char *key)
{
    return where.isEmpty() ? QLatin1String(key) : where + QLatin1Char('.') + QLatin1String(key);
}

// The index counts from 0, as in the JSON array, so the third road is "roads[2]".
QString Element(const QString &where, int index)
{
    return where + QStringLiteral("[%1]").arg(index);
}

// Works in steps: presence, then type, then NumberProblem for the given quantity. *pValue is
// written after all three have passed, so a refused or absent member leaves the caller's default
// in place.
bool DocumentReader::ReadNumber(const QJsonObject &object, const char *key, const QString &where,
                                double *pValue, Presence presence, Quantity quantity)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (presence == Optional && value.isUndefined())
        return true;
    const QString field = Member(where, key);
    if (const char *pReason = TypeMismatch(value, QJsonValue::Double))
        return Fail(field, pReason);
    if (const char *pReason = NumberProblem(value.toDouble(), quantity))
        return Fail(field, pReason);
    *pValue = value.toDouble();
    return true;
}

bool DocumentReader::ReadNumber(const QJsonObject &object, const char *key, const QString &where,
                                const limits::Range &range, double *pValue, Presence presence)
{
    // Starts from the caller's value, so that an absent optional member keeps it. That value then
    // goes through the range check as well, which means *pValue must be initialised before the
    // call.
    double value = *pValue;
    if (!ReadNumber(object, key, where, &value, presence))
        return false;
    if (!range.Contains(value))
        return OutOfRange(Member(where, key), value, range);
    *pValue = value;
    return true;
}

// An absent optional array leaves *pArray as it was. Callers pass an empty one and so treat absent
// and empty alike.
bool DocumentReader::ReadArray(const QJsonObject &object, const char *key, const QString &where,
                               QJsonArray *pArray, Presence presence)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (presence == Optional && value.isUndefined())
        return true;
    if (const char *pReason = TypeMismatch(value, QJsonValue::Array))
        return Fail(Member(where, key), pReason);
    *pArray = value.toArray();
    return true;
}

// The format and version come first, so that a foreign or newer document is refused for that
// reason and not for some member it lacks. On failure project may be partly filled;
// ReadRoadProject passes a local one and drops it.
bool DocumentReader::Read(const QJsonDocument &document, RoadProject &project)
{
    if (!document.isObject())
        return Fail(QStringLiteral("the document is not a JSON object"));
    const QJsonObject root = document.object();

    const QJsonValue format = root.value(QLatin1String("format"));
    if (const char *pReason = TypeMismatch(format, QJsonValue::String))
        return Fail(QStringLiteral("format"), pReason);
    if (format.toString() != QLatin1String(kFormatName)) {
        return Fail(QStringLiteral("format is \"%1\", expected \"%2\"")
                        .arg(format.toString(), QLatin1String(kFormatName)));
    }
    double version = 0.0;
    if (!ReadNumber(root, "version", QString(), &version))
        return false;
    // Refuses 0, negative numbers and fractions such as 1.5. Written as a negated comparison so
    // that a NaN would fail too.
    if (!(version >= 1.0) || version != std::floor(version))
        return Fail(QStringLiteral("version %1 is not a version number").arg(NumberText(version)));
    if (version > kFormatVersion) {
        return Fail(QStringLiteral("version %1 is newer than this program reads (%2)")
                        .arg(NumberText(version))
                        .arg(kFormatVersion));
    }

    // The presence of the key decides, not its value: "landxml": null also goes to ReadLinked,
    // which refuses it as not a string. In a version 1 document the key is an error, so it is not
    // silently ignored.
    if (root.contains(QLatin1String("landxml"))) {
        if (version < 2.0)
            return Fail(QStringLiteral("landxml needs version 2 or later"));
        return ReadLinked(root, project);
    }

    // The terrain may be left out, but once given it must be an object with an elevation.
    const QJsonValue terrain = root.value(QLatin1String("terrain"));
    if (!terrain.isUndefined()) {
        if (const char *pReason = TypeMismatch(terrain, QJsonValue::Object))
            return Fail(QStringLiteral("terrain"), pReason);
        if (!ReadNumber(terrain.toObject(), "elevation", QStringLiteral("terrain"),
                        limits::kCoordinate, &project.terrainElevation))
            return false;
    }

    QJsonArray roads;
    if (!ReadArray(root, "roads", QString(), &roads))
        return false;
    QHash<QString, int> roadIndexByName;
    // All the roads are created before the loop, so the reference taken to each one stays valid
    // while it is filled and the road index matches the JSON index used in messages. An empty
    // array passes and gives a project without roads.
    project.roads.resize(static_cast<size_t>(roads.size()));
    for (int nRoad = 0; nRoad < roads.size(); ++nRoad) {
        const QString where = Element(QStringLiteral("roads"), nRoad);
        Road &road = project.roads[static_cast<size_t>(nRoad)];
        if (!ReadRoad(roads.at(nRoad), where, road))
            return false;
        // Names are compared exactly, with case and spaces counting. If roads[0] and roads[3] are
        // both "Main", the problem names roads[3].name and points back to roads[0]. The name is
        // inserted after the lookup, or each road would find itself.
        const auto known = roadIndexByName.constFind(road.name);
        if (known != roadIndexByName.constEnd()) {
            return Fail(QStringLiteral("%1.name \"%2\" is also the name of roads[%3]")
                            .arg(where, road.name)
                            .arg(known.value()));
        }
        roadIndexByName.insert(road.name, nRoad);
    }
    return true;
}

// The LandXML file is loaded first because everything after it refers to its contents: a terrain
// string names one of its surfaces, and each entry of "roads" changes a road it supplied. What the
// document does not mention stays as the load left it.
bool DocumentReader::ReadLinked(const QJsonObject &root, RoadProject &project)
{
    const QJsonValue file = root.value(QLatin1String("landxml"));
    if (const char *pReason = TypeMismatch(file, QJsonValue::String))
        return Fail(QStringLiteral("landxml"), pReason);
    if (file.toString().trimmed().isEmpty())
        return Fail(QStringLiteral("landxml"), "is empty");
    // An absolute path is taken as it is and a relative one is joined to the base directory. With
    // an empty base directory, QDir stands for the current working directory.
    const QString path = QDir(m_baseDirectory).absoluteFilePath(file.toString());
    QString problem;
    if (!LoadLandXml(path, project, &problem))
        return Fail(QStringLiteral("landxml: ") + problem);
    // Messages about surfaces and alignments quote the file as the document writes it, not the
    // resolved path.
    const QString fileName = file.toString();

    const QJsonValue terrain = root.value(QLatin1String("terrain"));
    if (terrain.isString()) {
        // -1 stands for no surface. It is set before the search so that a surface chosen by the
        // load cannot pass for a match, and the test after the loop relies on it. The first
        // surface with the exact name is taken.
        project.terrain = -1;
        for (size_t i = 0; i < project.surfaces.size(); ++i) {
            if (project.surfaces[i].Name() == terrain.toString()) {
                project.terrain = static_cast<int>(i);
                break;
            }
        }
        if (project.terrain < 0) {
            QStringList names;
            for (const Terrain &surface : project.surfaces)
                names << QLatin1Char('"') + surface.Name() + QLatin1Char('"');
            return Fail(QStringLiteral("terrain \"%1\" is not a surface of %2 (%3)")
                            .arg(terrain.toString(), fileName,
                                 names.isEmpty() ? QStringLiteral("it has none")
                                                 : QStringLiteral("it has ")
                                                       + names.join(QStringLiteral(", "))));
        }
        // Must follow the choice of surface above, so that the elevation is taken from the terrain
        // now active and not kept from before.
        if (const Terrain *pTerrain = ActiveTerrain(project))
            project.terrainElevation = pTerrain->MinElevation();
    } else if (terrain.isObject()) {
        // Level ground instead of the file's surfaces.
        if (!ReadNumber(terrain.toObject(), "elevation", QStringLiteral("terrain"),
                        &project.terrainElevation, Required, Quantity::Elevation))
            return false;
        project.terrain = -1;
    } else if (!terrain.isUndefined()) {
        return Fail(QStringLiteral("terrain is not a surface name or an object"));
    }

    // Optional here, unlike in a document without a LandXML file, since the roads already exist
    // and the entries are overrides.
    QJsonArray roads;
    if (!ReadArray(root, "roads", QString(), &roads, Optional))
        return false;
    for (int nRoad = 0; nRoad < roads.size(); ++nRoad) {
        const QString where = Element(QStringLiteral("roads"), nRoad);
        if (const char *pReason = TypeMismatch(roads.at(nRoad), QJsonValue::Object))
            return Fail(where, pReason);
        const QJsonObject object = roads.at(nRoad).toObject();
        const QJsonValue alignment = object.value(QLatin1String("alignment"));
        if (const char *pReason = TypeMismatch(alignment, QJsonValue::String))
            return Fail(Member(where, "alignment"), pReason);
        Road *pRoad = nullptr;
        for (Road &road : project.roads) {
            if (road.name == alignment.toString())
                pRoad = &road;
        }
        if (!pRoad)
            return Fail(QStringLiteral("%1.alignment \"%2\" is not an alignment of %3")
                            .arg(where, alignment.toString(), fileName));
        Road &road = *pRoad;
        // The road's own values are the starting points, so an absent member keeps them. LaneWidth
        // must be asked before road.lanes and road.width change below. The lane count is a double
        // because ReadNumber writes doubles, which also lets a fraction be noticed.
        double lanes = road.lanes;
        double laneWidth = LaneWidth(road);
        double width = 0.0;
        if (!ReadNumber(object, "lanes", where, &lanes, Optional)
            || !ReadNumber(object, "laneWidth", where, &laneWidth, Optional, Quantity::Width)
            || !ReadNumber(object, "width", where, &width, Optional, Quantity::Width)
            || !ReadNumber(object, "designSpeed", where, &road.designSpeed, Optional,
                           Quantity::Speed))
            return false;
        // Also applies to the count the road already had when the entry gives none. It has to come
        // before the cast, which would turn 2.5 into 2 without a word.
        if (!(lanes >= 1.0 && lanes <= 64.0) || lanes != std::floor(lanes))
            return Fail(Member(where, "lanes"), "is not a whole number from 1 to 64");
        road.lanes = static_cast<int>(lanes);
        // An explicit width wins over lanes and laneWidth. Without one the width follows from
        // both: 3 lanes on a road whose lane width is 3.5 give 10.5, so changing the lane count
        // alone widens or narrows the road.
        road.width = object.contains(QLatin1String("width")) ? width : road.lanes * laneWidth;
        // One speed given in the document replaces the whole list, so no entry of the list is left
        // to compete with it.
        if (object.contains(QLatin1String("designSpeed")))
            road.designSpeeds.clear();
        const QJsonValue oneWay = object.value(QLatin1String("oneWay"));
        if (!oneWay.isUndefined()) {
            if (const char *pReason = TypeMismatch(oneWay, QJsonValue::Bool))
                return Fail(Member(where, "oneWay"), pReason);
            road.oneWay = oneWay.toBool();
        }
        const QJsonValue name = object.value(QLatin1String("name"));
        if (!name.isUndefined()) {
            if (const char *pReason = TypeMismatch(name, QJsonValue::String))
                return Fail(Member(where, "name"), pReason);
            if (name.toString().trimmed().isEmpty())
                return Fail(Member(where, "name"), "is empty");
            road.name = name.toString();
        }
    }
    return true;
}

// The order of the steps matters. The radii are counted against the centreline, BuildPlan needs
// both, and the structures are checked against the length of the finished road. The first step
// that fails ends the reading of the road.
bool DocumentReader::ReadRoad(const QJsonValue &value, const QString &where, Road &road)
{
    if (const char *pReason = TypeMismatch(value, QJsonValue::Object))
        return Fail(where, pReason);
    const QJsonObject object = value.toObject();

    const QJsonValue name = object.value(QLatin1String("name"));
    if (const char *pReason = TypeMismatch(name, QJsonValue::String))
        return Fail(Member(where, "name"), pReason);
    road.name = name.toString();
    if (road.name.trimmed().isEmpty())
        return Fail(Member(where, "name"), "is empty");

    if (!ReadCentreline(object, where, road) || !ReadRadii(object, where, road))
        return false;
    // BuildPlan reports the centreline point at which it gave up, and the messages below are built
    // around that index.
    size_t failedPoint = 0;
    if (!BuildPlan(road, &failedPoint)) {
        const QString radii = Member(where, "radii");
        const QString points = Member(where, "centreline");
        const int nPoint = static_cast<int>(failedPoint);
        // A point needs a neighbour on both sides before its two legs can be compared; without
        // this test the subtractions could read outside the centreline.
        if (failedPoint > 0 && failedPoint + 1 < road.centreline.size()) {
            const QPointF in = road.centreline[failedPoint] - road.centreline[failedPoint - 1];
            const QPointF out = road.centreline[failedPoint + 1] - road.centreline[failedPoint];
            // The cross product is measured against the product of the leg lengths, so 1e-9 bounds
            // the sine of the angle whatever the scale, and a negative dot product tells back from
            // straight on. Points (0,0), (100,0), (50,0) give legs (100,0) and (-50,0): cross 0,
            // dot -5000, so the road turns back.
            const bool turnsBack =
                std::abs(in.x() * out.y() - in.y() * out.x())
                    <= 1e-9 * std::hypot(in.x(), in.y()) * std::hypot(out.x(), out.y())
                && in.x() * out.x() + in.y() * out.y() < 0.0;
            if (turnsBack)
                return Fail(QStringLiteral("%1 turns straight back, so %2 cannot round it")
                                .arg(Element(points, nPoint), Element(radii, nPoint)));
        }
        // The other case: the curves at the failed point and at the next one share the leg between
        // them, and it is too short for both. The message therefore names two radii and two
        // points.
        return Fail(QStringLiteral("the curves of %1 and %2 do not fit between %3 and %4")
                        .arg(Element(radii, nPoint), Element(radii, nPoint + 1),
                             Element(points, nPoint), Element(points, nPoint + 1)));
    }
    // Beyond this the drive and the scene would take without end.
    if (!(Length(road) <= limits::kLongestRoad))
        return Fail(
            QStringLiteral("%1 is %2 m long, longer than %3 m")
                .arg(where, NumberText(Length(road)), limits::Number(limits::kLongestRoad)));

    if (!ReadNumber(object, "width", where, &road.width))
        return false;
    // Zero and negative widths get a plainer message than the range check after it would give.
    if (!(road.width > 0.0))
        return Fail(Member(where, "width"), "is not positive");
    if (!limits::kRoadWidth.Contains(road.width))
        return OutOfRange(Member(where, "width"), road.width, limits::kRoadWidth);
    // Read as a double so that 2.5 can be refused; a direct conversion to int would lose the
    // fraction before the test.
    double lanes = 0.0;
    if (!ReadNumber(object, "lanes", where, &lanes))
        return false;
    if (!(lanes >= 1.0 && lanes <= 64.0) || lanes != std::floor(lanes))
        return Fail(Member(where, "lanes"), "is not a whole number from 1 to 64");
    road.lanes = static_cast<int>(lanes);
    const QJsonValue oneWay = object.value(QLatin1String("oneWay"));
    if (!oneWay.isUndefined()) {
        if (const char *pReason = TypeMismatch(oneWay, QJsonValue::Bool))
            return Fail(Member(where, "oneWay"), pReason);
        road.oneWay = oneWay.toBool();
    }
    if (!ReadNumber(object, "designSpeed", where, &road.designSpeed, Optional))
        return false;
    // Checked when the document gives it, so the default speed of a Road is not held against these
    // limits.
    if (object.contains(QLatin1String("designSpeed"))) {
        if (!(road.designSpeed > 0.0))
            return Fail(Member(where, "designSpeed"), "is not positive");
        if (!limits::kSpeed.Contains(road.designSpeed))
            return OutOfRange(Member(where, "designSpeed"), road.designSpeed, limits::kSpeed);
    }

    return ReadProfile(object, where, road) && ReadStructures(object, where, road);
}

// Leaves at least two points with no two neighbours equal, so each leg has a direction for
// BuildPlan to work with. ReadRadii and BuildPlan rely on this having succeeded.
bool DocumentReader::ReadCentreline(const QJsonObject &object, const QString &where, Road &road)
{
    QJsonArray points;
    if (!ReadArray(object, "centreline", where, &points))
        return false;
    const QString field = Member(where, "centreline");
    if (points.size() < 2)
        return Fail(field, "has fewer than 2 points");
    road.centreline.reserve(static_cast<size_t>(points.size()));
    for (int nPoint = 0; nPoint < points.size(); ++nPoint) {
        // toArray gives an empty array for a value that is not one, so the size test stops the
        // condition before at(0) or at(1) is reached.
        const QJsonArray xy = points.at(nPoint).toArray();
        if (!points.at(nPoint).isArray() || xy.size() != 2 || !xy.at(0).isDouble()
            || !xy.at(1).isDouble())
            return Fail(Element(field, nPoint), "is not an array of two numbers");
        const QPointF point(xy.at(0).toDouble(), xy.at(1).toDouble());
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
            return Fail(Element(field, nPoint), "is not finite");
        if (!limits::kCoordinate.Contains(point.x()) || !limits::kCoordinate.Contains(point.y()))
            return Fail(QStringLiteral("%1 lies more than %2 m from the origin")
                            .arg(Element(field, nPoint), limits::Number(limits::kCoordinateReach)));
        // QPointF compares approximately, so points that differ by rounding alone also count as
        // the same. The comparison is with the previous point, which leaves a road free to come
        // back to an earlier one.
        if (nPoint > 0 && point == road.centreline.back())
            return Fail(QStringLiteral("%1 is the same point as %2")
                            .arg(Element(field, nPoint), Element(field, nPoint - 1)));
        road.centreline.push_back(point);
    }
    return true;
}

bool DocumentReader::ReadRadii(const QJsonObject &object, const QString &where, Road &road)
{
    QJsonArray radii;
    if (!ReadArray(object, "radii", where, &radii, Optional))
        return false;
    if (radii.isEmpty())
        return true;
    const QString field = Member(where, "radii");
    const int count = static_cast<int>(road.centreline.size());
    if (radii.size() != count) {
        return Fail(QStringLiteral("%1 has %2 entries, expected %3 (one per centreline point)")
                        .arg(field)
                        .arg(radii.size())
                        .arg(count));
    }
    road.radii.reserve(static_cast<size_t>(count));
    for (int nPoint = 0; nPoint < count; ++nPoint) {
        const QString entry = Element(field, nPoint);
        const QJsonValue value = radii.at(nPoint);
        if (const char *pReason = TypeMismatch(value, QJsonValue::Double))
            return Fail(entry, pReason);
        const double radius = value.toDouble();
        if (!std::isfinite(radius))
            return Fail(entry, "is not finite");
        if (radius < 0.0)
            return Fail(entry, "is negative");
        // kRadius has to contain 0: the entries for the two ends must be 0, and they pass through
        // this check too.
        if (!limits::kRadius.Contains(radius))
            return OutOfRange(entry, radius, limits::kRadius);
        // A curve joins two legs and an end point has one. With four points, entries 0 and 3 must
        // be 0 while 1 and 2 may hold a radius.
        if (radius != 0.0 && (nPoint == 0 || nPoint == count - 1))
            return Fail(entry, "is not 0: the ends of a road have no curve");
        road.radii.push_back(radius);
    }
    return true;
}

// One point is enough for a profile. Each later point is checked against the one before it, so the
// finished profile has rising chainages, limited grades and vertical curves that do not overlap.
bool DocumentReader::ReadProfile(const QJsonObject &object, const QString &where, Road &road)
{
    QJsonArray points;
    if (!ReadArray(object, "profile", where, &points))
        return false;
    const QString field = Member(where, "profile");
    if (points.isEmpty())
        return Fail(field, "is empty");
    road.profile.reserve(static_cast<size_t>(points.size()));
    for (int nPoint = 0; nPoint < points.size(); ++nPoint) {
        const QString entry = Element(field, nPoint);
        if (const char *pReason = TypeMismatch(points.at(nPoint), QJsonValue::Object))
            return Fail(entry, pReason);
        const QJsonObject pointObject = points.at(nPoint).toObject();
        ProfilePoint point;
        if (!ReadNumber(pointObject, "chainage", entry, limits::kCoordinate, &point.chainage)
            || !ReadNumber(pointObject, "elevation", entry, limits::kCoordinate, &point.elevation)
            || !ReadNumber(pointObject, "curveLength", entry, &point.curveLength, Optional))
            return false;
        if (point.curveLength < 0.0)
            return Fail(Member(entry, "curveLength"), "is negative");
        if (!(point.curveLength <= limits::kLongestRoad))
            return OutOfRange(Member(entry, "curveLength"), point.curveLength,
                              {0.0, limits::kLongestRoad});
        // A vertical curve extends half its length to either side of its point, so at an end it
        // would run off the profile. In a profile of one point that point is both ends.
        if (point.curveLength > 0.0 && (nPoint == 0 || nPoint == points.size() - 1))
            return Fail(Member(entry, "curveLength"),
                        "is not 0: the ends of the profile have no vertical curve");
        if (nPoint > 0) {
            const ProfilePoint &previous = road.profile.back();
            const QString previousEntry = Element(field, nPoint - 1);
            // Equal chainages are refused as well as falling ones, and this must come before the
            // grade, which divides by the difference.
            if (!(point.chainage > previous.chainage))
                return Fail(QStringLiteral("%1.chainage is not after %2.chainage")
                                .arg(entry, previousEntry));
            // Rise over distance as a fraction: from 155.3 at chainage 0 to 161.3 at chainage 200
            // is 6 / 200 = 0.03, shown as 3 %. The absolute value holds climbs and descents to the
            // same limit.
            const double grade =
                (point.elevation - previous.elevation) / (point.chainage - previous.chainage);
            if (!(std::abs(grade) <= limits::kSteepestGrade))
                return Fail(QStringLiteral("the grade from %1 to %2 is %3 %, steeper than %4 %")
                                .arg(previousEntry, entry, NumberText(100.0 * grade),
                                     limits::Number(100.0 * limits::kSteepestGrade)));
            // Compares where the previous curve ends with where this one begins. A 200 m curve at
            // chainage 300 ends at 400; a 220 m curve at 500 begins at 390, so they overlap, while
            // one of 200 m begins at 400 and may touch. As the end points have no curve, this also
            // keeps the curves within the profile.
            if (previous.chainage + 0.5 * previous.curveLength
                > point.chainage - 0.5 * point.curveLength)
                return Fail(QStringLiteral("the vertical curves of %1 and %2 overlap")
                                .arg(previousEntry, entry));
        }
        road.profile.push_back(point);
    }
    return true;
}

// Checks each structure by itself against the road. An absent or empty list is accepted and adds
// nothing.
bool DocumentReader::ReadStructures(const QJsonObject &object, const QString &where, Road &road)
{
    QJsonArray structures;
    if (!ReadArray(object, "structures", where, &structures, Optional))
        return false;
    const QString field = Member(where, "structures");
    // ReadRoad has already built the plan and limited this length, so it is measured once here for
    // all the entries.
    const double length = Length(road);
    for (int nStructure = 0; nStructure < structures.size(); ++nStructure) {
        const QString entry = Element(field, nStructure);
        if (const char *pReason = TypeMismatch(structures.at(nStructure), QJsonValue::Object))
            return Fail(entry, pReason);
        const QJsonObject structureObject = structures.at(nStructure).toObject();
        Structure structure;
        const QJsonValue kind = structureObject.value(QLatin1String("kind"));
        if (const char *pReason = TypeMismatch(kind, QJsonValue::String))
            return Fail(Member(entry, "kind"), pReason);
        if (kind.toString() == QLatin1String("bridge"))
            structure.kind = StructureKind::Bridge;
        else if (kind.toString() == QLatin1String("tunnel"))
            structure.kind = StructureKind::Tunnel;
        else
            return Fail(QStringLiteral("%1.kind is \"%2\", expected \"bridge\" or \"tunnel\"")
                            .arg(entry, kind.toString()));
        // The name is optional and may be empty, unlike that of a road.
        const QJsonValue name = structureObject.value(QLatin1String("name"));
        if (!name.isUndefined()) {
            if (const char *pReason = TypeMismatch(name, QJsonValue::String))
                return Fail(Member(entry, "name"), pReason);
            structure.name = name.toString();
        }
        if (!ReadNumber(structureObject, "start", entry, &structure.startChainage, Required,
                        Quantity::Station)
            || !ReadNumber(structureObject, "end", entry, &structure.endChainage, Required,
                           Quantity::Station))
            return false;
        if (!(structure.endChainage > structure.startChainage))
            return Fail(QStringLiteral("%1.end is not after %1.start").arg(entry));
        // A structure may begin at 0 and end exactly at the road's length. On a 720 m road an end
        // of 720.5 is refused, with the range shown as 0 to 720.0.
        if (structure.startChainage < 0.0 || structure.endChainage > length)
            return Fail(QStringLiteral("%1 lies off the road (chainage 0 to %2)")
                            .arg(entry, QString::number(length, 'f', 1)));
        road.structures.push_back(structure);
    }
    return true;
}

} // namespace

// Builds the path from the name alone and does not look whether the file exists. completeBaseName
// drops just the last extension, so "a.b-schemes.json" gives "a.b-road.json".
QString RoadFileFor(const QString &schemeFile)
{
    const QFileInfo info(schemeFile);
    QString base = info.completeBaseName();
    // sizeof counts the terminating zero, hence the - 1: "-schemes" takes 9 bytes and 8 characters
    // are cut off.
    if (base.endsWith(QLatin1String(kSchemeSuffix)))
        base.chop(static_cast<int>(sizeof(kSchemeSuffix)) - 1);
    return info.dir().filePath(base + QLatin1String(kRoadSuffix) + QStringLiteral(".json"));
}

// The document is read into a local project, which is moved to the caller's on success; this is
// what leaves the caller's untouched on failure. *pProblem is written on failure alone, so the
// return value is what tells the outcome.
bool ReadRoadProject(const QByteArray &json, RoadProject &project, QString *pProblem,
                     const QString &baseDirectory)
{
    // Before the parser, which would keep only the last of a key given twice.
    QString problem = FindDuplicateKey(json);
    if (problem.isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
        RoadProject read;
        DocumentReader reader(baseDirectory);
        // The parse error is tested before the reader runs. Otherwise broken JSON would come out
        // as a document that is not an object, and the offset would be lost.
        if (parseError.error != QJsonParseError::NoError) {
            problem = QStringLiteral("not valid JSON (%1 at offset %2)")
                          .arg(parseError.errorString())
                          .arg(parseError.offset);
        } else if (reader.Read(document, read)) {
            project = std::move(read);
            return true;
        } else {
            problem = reader.Problem();
        }
    }
    if (pProblem)
        *pProblem = problem;
    return false;
}

// The content decides between the two formats, not the file extension. For JSON the file's own
// folder becomes the base directory for a relative "landxml" path. A LandXML file is loaded
// straight into the caller's project, so what a failure leaves there is up to LoadLandXml.
bool LoadRoadProject(const QString &path, RoadProject &project, QString *pProblem)
{
    QFile file(path);
    QString problem;
    const QFileInfo info(path);
    if (!info.exists()) {
        problem = QStringLiteral("the file is missing");
    } else if (!info.isFile()) {
        // A named pipe would block the reading, a device act on being opened.
        problem = QStringLiteral("it is not a regular file");
    } else if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        // readAll cannot report an error itself and returns what it got so far, so the error state
        // is asked before the bytes are looked at; a file cut short would otherwise be reported as
        // bad JSON.
        if (file.error() != QFileDevice::NoError) {
            problem = file.errorString();
        } else if (LooksLikeLandXml(bytes)) {
            // A LandXML file attached as it is: its problems already name it.
            return LoadLandXml(path, project, pProblem);
        } else if (ReadRoadProject(bytes, project, &problem, QFileInfo(path).absolutePath())) {
            return true;
        }
    }
    // Puts the path in front, since neither the file errors nor the problems from ReadRoadProject
    // say which file was being read.
    if (pProblem)
        *pProblem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), problem);
    return false;
}

} // namespace scene

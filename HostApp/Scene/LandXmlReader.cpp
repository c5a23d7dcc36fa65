// SPDX-License-Identifier: BSD-3-Clause
#include "LandXmlReader.h"

#include "Limits.h"
#include "NumberChecks.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

namespace scene {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMilesPerHourInKilometresPerHour = 1.609344;
// Gaps between elements up to this are tolerated (and reported), metres.
constexpr double kGapTolerance = 0.01;
// A clothoid's End may miss the end its length and radii give by this much, metres.
constexpr double kSpiralEndTolerance = 0.05;
// A radius may differ from the distance Start-Center by this much, metres.
constexpr double kRadiusTolerance = 0.01;
// Turns between elements beyond this are reported, radians (0.06 degrees).
constexpr double kKinkReport = 1e-3;
constexpr double kNoProfileSpacing = 20.0; // metres between points draped on the terrain
// At most this many, farther apart on a long road: each is a search of the terrain.
constexpr int kMostDrapedPoints = 2000;
// Characters in one number, so that a word fits a buffer on the stack; a longer word counts as not
// a number.
constexpr int kMaxNumberLength = 64;

// The geometry of the document, before units are known for certain: a document
// may give Units after the geometry, which is then read again.
struct UnitChoice
{
    // Turns the document's lengths into metres. The 1.0 holds until Units is read, which makes a
    // document without Units metric.
    double metresPerUnit = 1.0;
    LinearUnit displayUnit = LinearUnit::Metre;
    // Decides whether design speeds are converted from miles per hour.
    bool imperial = false;
};

// A name counts only within its own system, so "foot" under Metric is refused. Case is ignored,
// and *pChoice stays untouched when false is returned.
bool UnitFromName(const QString &name, bool imperial, UnitChoice *pChoice)
{
    struct Known
    {
        const char *pName;
        double metres;
        LinearUnit display;
        bool imperial;
    };
    // The two feet differ by about 2 millionths, which is a metre at a coordinate of 500 km, so
    // they must not be merged. Metric units are all displayed as metres.
    static const Known kKnown[] = {
        {"meter", 1.0, LinearUnit::Metre, false},
        {"kilometer", 1000.0, LinearUnit::Metre, false},
        {"centimeter", 0.01, LinearUnit::Metre, false},
        {"millimeter", 0.001, LinearUnit::Metre, false},
        {"foot", 0.3048, LinearUnit::Foot, true},
        {"USSurveyFoot", 1200.0 / 3937.0, LinearUnit::UsSurveyFoot, true},
    };
    for (const Known &known : kKnown) {
        if (known.imperial == imperial
            && name.compare(QLatin1String(known.pName), Qt::CaseInsensitive) == 0) {
            pChoice->metresPerUnit = known.metres;
            pChoice->displayUnit = known.display;
            pChoice->imperial = imperial;
            return true;
        }
    }
    return false;
}

// For messages: small distances get a third decimal, so that a gap of 0.012 m does not read as
// 0.01, the tolerance it exceeds.
QString Metres(double value)
{
    return QString::number(value, 'f', value < 0.1 ? 3 : 2);
}

// The numbers of an element's text, separated by white space.
class NumberList
{
public:
    // Keeps a view, so the text must outlive the list and stay unchanged while it is read.
    explicit NumberList(QStringView text) : m_text(text) {}

    // The next number into *pValue; false at the end. *pBad is set when the next
    // word is not a number.
    bool Next(double *pValue, bool *pBad)
    {
        const qsizetype size = m_text.size();
        while (m_at < size && m_text[m_at].isSpace())
            ++m_at;
        if (m_at >= size)
            return false;
        // The word is copied to plain chars because from_chars reads those; it also ignores the
        // locale, so the decimal sign is a point everywhere.
        char buffer[kMaxNumberLength];
        int length = 0;
        while (m_at < size && !m_text[m_at].isSpace()) {
            const char16_t c = m_text[m_at].unicode();
            // Tested before the character is narrowed, since a cast could turn a foreign character
            // into a digit. The length test keeps the write below inside the buffer.
            if (length == kMaxNumberLength || c > 127) {
                *pBad = true;
                return false;
            }
            buffer[length++] = static_cast<char>(c);
            ++m_at;
        }
        const char *pBegin = buffer;
        // from_chars takes a minus sign but no plus sign.
        if (length > 0 && buffer[0] == '+')
            ++pBegin;
        const auto result = std::from_chars(pBegin, buffer + length, *pValue);
        if (result.ec == std::errc::result_out_of_range && result.ptr == buffer + length) {
            // Too large to hold: as good as infinite, which the checks refuse.
            *pValue = std::numeric_limits<double>::infinity();
            return true;
        }
        // The whole word has to be used up: for "12,5" from_chars stops at the comma after reading
        // 12, and the word is refused.
        if (result.ec != std::errc() || result.ptr != buffer + length) {
            *pBad = true;
            return false;
        }
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

// A raw point of the document in its order: northing, easting, elevation.
struct RawPoint
{
    // Coordinates stay in the document's units here; they are scaled where they are used, and
    // scaling them earlier would apply the unit twice.
    double northing = 0.0;
    double easting = 0.0;
    double elevation = 0.0;
    int count = 0; // how many coordinates were given
};

// The document read in one pass; the caller keeps the result only on success.
class Parser
{
public:
    // pKnownUnits is given on the second reading. Units in the document are then still checked but
    // no longer change m_units.
    Parser(const QByteArray &xml, const UnitChoice *pKnownUnits) : m_xml(xml)
    {
        if (pKnownUnits) {
            m_units = *pKnownUnits;
            m_unitsFixed = true;
        }
    }

    // Writes project on success alone. False with an empty Problem() means that the units came
    // late and LateUnits() has them.
    bool Parse(RoadProject &project);
    QString Problem() const { return m_problem; }
    // Set when Units came after geometry in other units: read again with these.
    const UnitChoice *LateUnits() const { return m_lateUnits ? &m_units : nullptr; }

private:
    bool ReadRoot();
    bool ReadUnits();
    bool ReadCgPoints();
    bool ReadAlignments();
    bool ReadAlignment();
    bool ReadCoordGeom(const QString &where, Road &road);
    bool ReadProfile(const QString &where, const Road &road, std::vector<ProfilePoint> *pProfile,
                     bool *pHaveProfile, std::vector<QPointF> *pGround);
    bool ReadProfAlign(const QString &where, const Road &road, std::vector<ProfilePoint> *pProfile);
    bool ReadSurfaces();
    bool ReadSurface();
    bool ReadDefinition(const QString &where, std::vector<TerrainPoint> *pPoints,
                        std::vector<Terrain::Face> *pFaces);
    // Runs once the document has been read to its end, as surfaces may follow the alignments that
    // lie on them.
    bool FinishRoads();

    // Counts and skips the current element.
    void Skip();
    // Returns false so that callers can return its result directly. The first problem stays.
    // Callers that have read past the element pass the line they noted at its start, as the
    // reader's own line is by then further on.
    bool Fail(const QString &where, const QString &problem, qint64 line = -1)
    {
        if (m_problem.isEmpty())
            m_problem = QStringLiteral("%1: %2 (line %3)")
                            .arg(where, problem)
                            .arg(line >= 0 ? line : m_xml.lineNumber());
        return false;
    }
    bool FailXml()
    {
        m_problem = QStringLiteral("not well-formed XML at line %1, column %2: %3")
                        .arg(m_xml.lineNumber())
                        .arg(m_xml.columnNumber())
                        .arg(m_xml.errorString());
        return false;
    }
    // Does not stop the reading. The warnings travel in the project's report, so the caller gets
    // them only when the document is accepted.
    void Warn(const QString &where, const QString &warning)
    {
        m_project.report.warnings << QStringLiteral("%1: %2").arg(where, warning);
    }

    // Attribute name of the current element as a number of quantity, in metres
    // for lengths (times the unit). INF (any case) stands for an infinite radius.
    enum Presence { Required, Optional };
    // An absent optional attribute leaves *pValue as it was, so the caller's initial value is the
    // default. Speeds pass inUnits false, as the length unit must not scale them.
    bool Number(const QString &where, const char *pName, Quantity quantity, bool inUnits,
                double *pValue, Presence presence, bool *pPresent = nullptr);
    // The element's text as a point; pntRef names a CgPoint instead.
    bool ReadPoint(const QString &where, RawPoint *pPoint);
    // Swaps the order: the document gives northing first, while x is easting. "5000 1000" in
    // metres becomes x 1000, y 5000.
    QPointF Plan(const RawPoint &point) const
    {
        return QPointF(point.easting * m_units.metresPerUnit,
                       point.northing * m_units.metresPerUnit);
    }
    // The text of the current element as exactly count numbers (at least min).
    bool ReadNumbers(const QString &where, double *pValues, int min, int max, int *pCount);
    // The same, naming the element only when there is a problem.
    bool ReadNumbers(const std::function<QString()> &where, double *pValues, int min, int max,
                     int *pCount);
    // The current element's text, its child elements skipped, into m_text.
    bool ReadText();
    // Called before lengths or coordinates are used with m_units; a different unit found after
    // this makes a second reading necessary.
    void NoteGeometry() { m_geometryRead = true; }

    QXmlStreamReader m_xml;
    // The units in force; once m_lateUnits is set, the ones to read the document again with.
    UnitChoice m_units;
    // Set on the second reading, where the units are settled from the start.
    bool m_unitsFixed = false;
    bool m_unitsSeen = false;
    bool m_geometryRead = false;
    bool m_lateUnits = false;
    RoadProject m_project;
    // By name, in the document's units. Only points already read can be referred to.
    QHash<QString, RawPoint> m_cgPoints;
    // The names as finally given, made unique, with the index of each road.
    QHash<QString, int> m_roadNames;
    // Runs parallel to m_project.roads, so both must grow together.
    std::vector<bool> m_needsProfile; // per road: no ProfAlign was given
    QString m_problem;
    // One buffer for element texts, overwritten by the next ReadText; a reference to it is good
    // until then.
    QString m_text;
};

// A whole number written in decimal digits (a sign allowed), as point ids mostly are.
bool WholeNumber(QStringView text, long long *pNumber)
{
    text = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+')))
        negative = text[at++] == QLatin1Char('-');
    // A sign alone is no number. Eighteen digits are the most that surely fit a long long, so the
    // loop below cannot overflow; longer ids are treated as text.
    if (at >= text.size() || text.size() - at > 18)
        return false;
    long long number = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return false;
        // Leading zeros have no effect, so "007" and "7" are the same id.
        number = number * 10 + (c - u'0');
    }
    *pNumber = negative ? -number : number;
    return true;
}

// Point indices by whole-number id: a table for the small ids files mostly use (1, 2, 3...),
// a hash for the rest.
class NumberedIds
{
public:
    // False when the id is taken.
    bool Insert(long long id, uint32_t index)
    {
        // Negative ids and those from kDenseLimit on go to the hash, so that one huge id does not
        // blow up the table.
        if (id >= 0 && id < kDenseLimit) {
            const size_t at = static_cast<size_t>(id);
            // At least doubles, so that ids arriving in rising order do not cause a reallocation
            // each; new slots start as free.
            if (at >= m_dense.size())
                m_dense.resize(std::max(at + 1, 2 * m_dense.size()), kNone);
            // kNone marks a free slot, which is why it can't serve as a point index.
            if (m_dense[at] != kNone)
                return false;
            m_dense[at] = index;
            return true;
        }
        // emplace leaves an existing entry alone and reports false in second.
        return m_sparse.emplace(id, index).second;
    }
    bool Find(long long id, uint32_t *pIndex) const
    {
        // Must split the ids exactly as Insert does, or an id would be sought in the wrong store.
        if (id >= 0 && id < kDenseLimit) {
            const size_t at = static_cast<size_t>(id);
            if (at >= m_dense.size() || m_dense[at] == kNone)
                return false;
            *pIndex = m_dense[at];
            return true;
        }
        const auto it = m_sparse.find(id);
        if (it == m_sparse.end())
            return false;
        *pIndex = it->second;
        return true;
    }

private:
    static constexpr long long kDenseLimit = 1 << 22; // 16 MB of table at most
    static constexpr uint32_t kNone = 0xffffffffu;
    std::vector<uint32_t> m_dense;
    std::unordered_map<long long, uint32_t> m_sparse;
};

void Parser::Skip()
{
    // The name is taken before skipping, as the reader then stands at the element's end. Elements
    // nested inside are passed over uncounted.
    ++m_project.report.skipped[m_xml.name().toString()];
    m_xml.skipCurrentElement();
}

bool Parser::Number(const QString &where, const char *pName, Quantity quantity, bool inUnits,
                    double *pValue, Presence presence, bool *pPresent)
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    const QLatin1String name(pName);
    // Set before the returns below, so the caller learns of the absence in every case.
    if (pPresent)
        *pPresent = attributes.hasAttribute(name);
    if (!attributes.hasAttribute(name)) {
        if (presence == Optional)
            return true;
        return Fail(where, QStringLiteral("has no %1").arg(name));
    }
    const QString text = attributes.value(name).toString().trimmed();
    // Radii alone may be written as INF, the straight end of a spiral for instance; this returns
    // before the range check, which would see an infinite number.
    if (quantity == Quantity::Radius
        && text.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0) {
        *pValue = std::numeric_limits<double>::infinity();
        return true;
    }
    double value = 0.0;
    bool bad = false;
    NumberList list(text);
    if (!list.Next(&value, &bad) || bad)
        return Fail(where, QStringLiteral("%1 \"%2\" is not a number").arg(name, text));
    // Scaled first, so that the range check below judges metres whatever unit the document uses.
    if (inUnits)
        value *= m_units.metresPerUnit;
    if (const char *pReason = NumberProblem(value, quantity))
        return Fail(where, QStringLiteral("%1 \"%2\" %3").arg(name, text, QLatin1String(pReason)));
    *pValue = value;
    return true;
}

// Starts on the element's start tag and leaves the reader on its end tag, where the callers' loops
// expect it.
bool Parser::ReadText()
{
    m_text.resize(0); // keeps its buffer for the next element
    for (;;) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::Characters:
            // Appended, because a comment or a child element in the middle splits the text into
            // several pieces.
            m_text.append(m_xml.text());
            break;
        // Children are skipped whole, end tag included, so the first end tag seen here is the
        // element's own.
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::StartElement:
            m_xml.skipCurrentElement();
            break;
        // Also what the reader gives when the document breaks off inside the element, so the loop
        // ends in that case too.
        case QXmlStreamReader::Invalid:
            return FailXml();
        default:
            break; // comments, processing instructions
        }
    }
}

bool Parser::ReadNumbers(const QString &where, double *pValues, int min, int max, int *pCount)
{
    // The lambda holds a reference to where, which is enough as it is used only during this call.
    return ReadNumbers([&where] { return where; }, pValues, min, max, pCount);
}

// Taking a function spares building a path text for each point of a large surface when nothing is
// wrong. On success the reader stands at the element's end and *pCount is between min and max.
bool Parser::ReadNumbers(const std::function<QString()> &where, double *pValues, int min, int max,
                         int *pCount)
{
    // Noted before the text is read, so that messages point to the element's start.
    const qint64 line = m_xml.lineNumber();
    if (!ReadText())
        return false;
    const QString &text = m_text;
    NumberList list(text);
    int count = 0;
    double value = 0.0;
    bool bad = false;
    while (list.Next(&value, &bad)) {
        // Tested before the number is stored: pValues has room for max numbers and no more.
        if (count == max)
            return Fail(
                where(),
                QStringLiteral("has more than %1 numbers: \"%2\"").arg(max).arg(text.trimmed()),
                line);
        if (!std::isfinite(value))
            return Fail(
                where(),
                QStringLiteral("\"%1\" holds a number that is not finite").arg(text.trimmed()),
                line);
        pValues[count++] = value;
    }
    // Next returns false both at the end of the text and at a bad word; bad tells them apart.
    if (bad)
        return Fail(where(), QStringLiteral("\"%1\" is not a list of numbers").arg(text.trimmed()),
                    line);
    if (count < min)
        return Fail(where(), QStringLiteral("has %1 numbers, expected %2").arg(count).arg(min),
                    line);
    *pCount = count;
    return true;
}

bool Parser::ReadPoint(const QString &where, RawPoint *pPoint)
{
    // A reference takes precedence: when pntRef is given, the element's own text is not read.
    const QString name = m_xml.attributes().value(QLatin1String("pntRef")).toString();
    if (!name.isEmpty()) {
        const qint64 line = m_xml.lineNumber();
        m_xml.skipCurrentElement();
        // Looked up at once, so a CgPoint further down the document is not found.
        const auto it = m_cgPoints.constFind(name);
        if (it == m_cgPoints.constEnd())
            return Fail(where, QStringLiteral("pntRef \"%1\" names no CgPoint before it").arg(name),
                        line);
        *pPoint = it.value();
        return true;
    }
    double values[3] = {0.0, 0.0, 0.0};
    int count = 0;
    if (!ReadNumbers(where, values, 2, 3, &count))
        return false;
    // The range is checked in metres, but the point is stored unscaled, as Plan() applies the unit
    // later.
    const double metres = m_units.metresPerUnit;
    for (int i = 0; i < count; ++i) {
        // Northing and easting come first and share the coordinate limits; a third number is the
        // elevation, which stays 0 when it is not given.
        const Quantity quantity = i < 2 ? Quantity::Coordinate : Quantity::Elevation;
        if (const char *pReason = NumberProblem(values[i] * metres, quantity))
            return Fail(where, QStringLiteral("coordinate %1 %2")
                                   .arg(values[i], 0, 'g', 12)
                                   .arg(QLatin1String(pReason)));
    }
    *pPoint = {values[0], values[1], values[2], count};
    return true;
}

bool Parser::Parse(RoadProject &project)
{
    // ReadRoot takes the reader to the end of the root element; the loop then runs on to the end
    // of the document, so that broken XML after the root is noticed.
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (m_xml.name() != QLatin1String("LandXML"))
                return Fail(QStringLiteral("the document"),
                            QStringLiteral("its root element is <%1>, not <LandXML>")
                                .arg(m_xml.name().toString()));
            // Also false when the units came late, in which case no problem has been noted.
            if (!ReadRoot())
                return false;
        }
    }
    if (m_xml.hasError())
        return FailXml();
    if (m_lateUnits)
        return false;
    if (!FinishRoads())
        return false;
    if (m_project.roads.empty() && m_project.surfaces.empty())
        return Fail(QStringLiteral("the document"),
                    QStringLiteral("holds no Alignment and no TIN Surface"), 1);
    // Not on a second reading, which takes place only because the document did give its units.
    if (!m_unitsSeen && !m_unitsFixed)
        m_project.report.warnings << QStringLiteral(
            "the document gives no Units: lengths are read as metres");
    m_project.unit = m_units.displayUnit;
    // The one place where the caller's project is written; before this every failure has returned.
    project = std::move(m_project);
    return true;
}

// The children may come in any order, except that references to CgPoints need those points first.
// Units that come late cost a second reading.
bool Parser::ReadRoot()
{
    while (m_xml.readNextStartElement()) {
        const QString name = m_xml.name().toString();
        bool ok = true;
        if (name == QLatin1String("Units"))
            ok = ReadUnits();
        else if (name == QLatin1String("CgPoints"))
            ok = ReadCgPoints();
        else if (name == QLatin1String("Alignments"))
            ok = ReadAlignments();
        else if (name == QLatin1String("Surfaces"))
            ok = ReadSurfaces();
        else
            Skip();
        if (!ok || m_lateUnits)
            return false;
    }
    // readNextStartElement returns false at the parent's end tag and at an XML error alike, so the
    // error has to be asked for. The other element readers end the same way.
    return !m_xml.hasError() || FailXml();
}

bool Parser::ReadUnits()
{
    while (m_xml.readNextStartElement()) {
        const QString name = m_xml.name().toString();
        const bool metric = name == QLatin1String("Metric");
        const bool imperial = name == QLatin1String("Imperial");
        if (!metric && !imperial) {
            Skip();
            continue;
        }
        const QString where = QStringLiteral("Units/%1").arg(name);
        const QString unit = m_xml.attributes().value(QLatin1String("linearUnit")).toString();
        UnitChoice choice;
        if (unit.isEmpty())
            return Fail(where, QStringLiteral("has no linearUnit"));
        if (!UnitFromName(unit, imperial, &choice))
            return Fail(where, QStringLiteral("linearUnit \"%1\" is not a unit this program "
                                              "reads (%2)")
                                   .arg(unit, metric ? QStringLiteral("meter")
                                                     : QStringLiteral("foot, USSurveyFoot")));
        // The attributes have been read, so the rest of the element is passed over here, before
        // the several ways on below.
        m_xml.skipCurrentElement();
        // Further entries are still checked for a known unit but have no effect.
        if (m_unitsSeen)
            continue; // the first unit rules
        m_unitsSeen = true;
        if (m_unitsFixed)
            continue;
        // The factor alone matters: metres given after geometry already read as metres need no
        // second reading. With "foot" it goes from 1.0 to 0.3048, and what was read so far is
        // worthless.
        if (m_geometryRead && choice.metresPerUnit != m_units.metresPerUnit) {
            m_units = choice;
            m_lateUnits = true;
            // No problem is noted: with m_lateUnits set, this false makes ReadLandXml start again
            // with the units found.
            return false;
        }
        m_units = choice;
    }
    return !m_xml.hasError() || FailXml();
}

bool Parser::ReadCgPoints()
{
    // The points are stored unscaled, but their range is checked in metres, so a unit given after
    // them counts as late.
    NoteGeometry();
    int index = 0;
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("CgPoint")) {
            Skip();
            continue;
        }
        ++index;
        const QString name = m_xml.attributes().value(QLatin1String("name")).toString();
        const QString where = QStringLiteral("CgPoints/CgPoint[%1]").arg(index);
        RawPoint point;
        // A CgPoint may itself refer by pntRef to an earlier one, as ReadPoint treats both alike.
        if (!ReadPoint(where, &point))
            return false;
        // A point without a name is checked but cannot be referred to; a name given again replaces
        // the earlier point.
        if (!name.isEmpty())
            m_cgPoints.insert(name, point);
    }
    return !m_xml.hasError() || FailXml();
}

bool Parser::ReadAlignments()
{
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("Alignment")) {
            if (!ReadAlignment())
                return false;
        } else {
            Skip();
        }
    }
    return !m_xml.hasError() || FailXml();
}

// Children are taken in document order, but what depends on the road's length waits until all of
// them are read. The road joins the project at the very end, so a failure leaves no half-read
// road.
bool Parser::ReadAlignment()
{
    NoteGeometry();
    const qint64 line = m_xml.lineNumber();
    QString name = m_xml.attributes().value(QLatin1String("name")).toString().trimmed();
    // Counted from 1 among the alignments read so far, to name those without a name.
    const int index = static_cast<int>(m_project.roads.size()) + 1;
    if (name.isEmpty())
        name = QStringLiteral("Alignment %1").arg(index);
    const QString where = QStringLiteral("Alignment \"%1\"").arg(name);
    Road road;
    road.name = name;
    road.displayUnit = m_units.displayUnit;
    road.stationDecimals = 2;
    // Width and lanes are fixed values here, not read from the document.
    road.width = kLandXmlLanes * kLandXmlLaneWidth;
    road.lanes = kLandXmlLanes;
    double startStation = 0.0;
    double statedLength = 0.0;
    bool hasLength = false;
    // Read before the children, because profile points and design speeds are turned into distances
    // from this start station. It stays 0 when the document gives none.
    if (!Number(where, "staStart", Quantity::Station, true, &startStation, Optional)
        || !Number(where, "length", Quantity::Length, true, &statedLength, Optional, &hasLength))
        return false;
    road.startStation = startStation;

    bool haveGeometry = false;
    bool haveProfile = false;
    int equations = 0;
    int speeds = 0;
    // Equations and speeds are kept raw until the geometry (and so the length) is known.
    struct RawEquation
    {
        double internal = 0.0;
        bool hasInternal = false;
        double back = 0.0;
        bool hasBack = false;
        double ahead = 0.0;
        qint64 line = 0;
        QString where;
    };
    std::vector<RawEquation> rawEquations;
    while (m_xml.readNextStartElement()) {
        const QString child = m_xml.name().toString();
        if (child == QLatin1String("CoordGeom")) {
            if (haveGeometry) {
                Warn(where, QStringLiteral("a second CoordGeom is not read"));
                Skip();
                continue;
            }
            haveGeometry = true;
            if (!ReadCoordGeom(where, road))
                return false;
        } else if (child == QLatin1String("Profile")) {
            // haveProfile and the two lists outlive the call, so a ProfAlign in an earlier Profile
            // still rules when another Profile follows.
            if (!ReadProfile(where, road, &road.profile, &haveProfile, &road.groundProfile))
                return false;
        } else if (child == QLatin1String("StaEquation")) {
            RawEquation equation;
            equation.where = QStringLiteral("%1 StaEquation[%2]").arg(where).arg(++equations);
            equation.line = m_xml.lineNumber();
            if (!Number(equation.where, "staAhead", Quantity::Station, true, &equation.ahead,
                        Required)
                || !Number(equation.where, "staBack", Quantity::Station, true, &equation.back,
                           Optional, &equation.hasBack)
                || !Number(equation.where, "staInternal", Quantity::Station, true,
                           &equation.internal, Optional, &equation.hasInternal))
                return false;
            // One of them is enough: staInternal gives the place directly, staBack is turned into
            // one once the geometry is known.
            if (!equation.hasInternal && !equation.hasBack)
                return Fail(equation.where, QStringLiteral("has neither staInternal nor staBack"));
            rawEquations.push_back(equation);
            m_xml.skipCurrentElement();
        } else if (child == QLatin1String("DesignSpeed")) {
            const QString speedWhere =
                QStringLiteral("%1 DesignSpeed[%2]").arg(where).arg(++speeds);
            DesignSpeed speed;
            // A speed without a staStart holds from the start of the alignment, which is chainage
            // 0.
            double station = startStation;
            bool hasSpeed = false;
            if (!Number(speedWhere, "staStart", Quantity::Station, true, &station, Optional)
                || !Number(speedWhere, "speed", Quantity::Speed, false, &speed.speed, Optional,
                           &hasSpeed))
                return false;
            // The speed may be the element's text instead of an attribute. Either branch has to
            // bring the reader to the element's end, by reading the text or by skipping it.
            if (!hasSpeed) {
                double value = 0.0;
                int count = 0;
                if (!ReadNumbers(speedWhere, &value, 1, 1, &count))
                    return false;
                if (const char *pReason = NumberProblem(value, Quantity::Speed))
                    return Fail(
                        speedWhere,
                        QStringLiteral("speed %1 %2").arg(value).arg(QLatin1String(pReason)));
                speed.speed = value;
            } else {
                m_xml.skipCurrentElement();
            }
            // Done after the range check, which sees the number as written: 60 becomes 96.56 km/h.
            if (m_units.imperial)
                speed.speed *= kMilesPerHourInKilometresPerHour;
            // Distance from the start: with staStart 1000, a speed at station 1200 begins at 200
            // m.
            speed.chainage = station - startStation;
            road.designSpeeds.push_back(speed);
        } else {
            Skip();
        }
    }
    if (m_xml.hasError())
        return FailXml();
    // Points to the alignment's own start tag. This also refuses a CoordGeom that is empty or
    // whose lines all had no length.
    if (!haveGeometry || road.plan.empty())
        return Fail(where, QStringLiteral("has no CoordGeom elements"), line);
    const double length = Length(road);
    if (const char *pReason = NumberProblem(length, Quantity::Length))
        return Fail(where,
                    QStringLiteral("its elements add up to %1 m, which %2")
                        .arg(Metres(length), QLatin1String(pReason)),
                    line);
    // The elements rule; the stated length serves as a check and a difference is no reason to
    // refuse the road.
    if (hasLength && std::abs(statedLength - length) > kGapTolerance)
        Warn(where, QStringLiteral("its length is %1 m, its elements add up to %2 m")
                        .arg(Metres(statedLength), Metres(length)));

    // Station equations: an internal station left out is where the stations
    // reached staBack.
    for (RawEquation &equation : rawEquations) {
        // The equations before this one are already in the road, so its staBack is looked up among
        // the stations they produce. That is why they are added one by one, in document order.
        if (!equation.hasInternal) {
            double chainage = 0.0;
            if (!ChainageOfStation(road, equation.back, &chainage))
                return Fail(equation.where,
                            QStringLiteral("staBack %1 is no station of the alignment")
                                .arg(equation.back / m_units.metresPerUnit),
                            equation.line);
            // Internal stations run on from the start without jumps: start 1000 and a staBack of
            // 1500 with no earlier equation give chainage 500 and internal 1500.
            equation.internal = startStation + chainage;
        }
        // Strictly rising, so two equations at the same place are refused as well.
        if (!road.stationEquations.empty()
            && !(equation.internal > road.stationEquations.back().internal))
            return Fail(equation.where,
                        QStringLiteral("staInternal is not after the previous equation's"),
                        equation.line);
        // Without a staBack the internal station takes its place.
        road.stationEquations.push_back({equation.internal,
                                         equation.hasBack ? equation.back : equation.internal,
                                         equation.ahead});
    }

    // Speeds may come in any order. The stable sort keeps document order for those at the same
    // chainage.
    std::stable_sort(
        road.designSpeeds.begin(), road.designSpeeds.end(),
        [](const DesignSpeed &a, const DesignSpeed &b) { return a.chainage < b.chainage; });
    // The road's single speed is the one that comes first along it, not the first in the document.
    if (!road.designSpeeds.empty())
        road.designSpeed = road.designSpeeds.front().speed;

    // A second "A" becomes "A (2)", or "A (3)" if a road read earlier already has that name.
    if (m_roadNames.contains(road.name)) {
        QString unique;
        for (int n = 2;; ++n) {
            unique = QStringLiteral("%1 (%2)").arg(road.name).arg(n);
            if (!m_roadNames.contains(unique))
                break;
        }
        Warn(where, QStringLiteral("another alignment has this name: read as \"%1\"").arg(unique));
        road.name = unique;
    }
    // Uses the size before the push below, which is the index the road is about to get.
    m_roadNames.insert(road.name, static_cast<int>(m_project.roads.size()));
    // In step with the push of the road; FinishRoads looks up this flag by the road's index.
    m_needsProfile.push_back(!haveProfile);
    m_project.roads.push_back(std::move(road));
    return true;
}

// Builds the plan as a chain: the chainage, end point and heading of one element are carried to
// the next, to place it and to check that it joins on.
bool Parser::ReadCoordGeom(const QString &alignment, Road &road)
{
    QHash<QString, int> counts;
    bool hasPrevious = false;
    QPointF previousEnd;
    double previousHeading = 0.0;
    double chainage = 0.0;
    while (m_xml.readNextStartElement()) {
        const QString kind = m_xml.name().toString();
        // Counted separately for each kind and from 1, so a message can say Curve[3].
        const int n = ++counts[kind];
        const QString where = QStringLiteral("%1 CoordGeom/%2[%3]").arg(alignment, kind).arg(n);
        const qint64 line = m_xml.lineNumber();
        const bool isLine = kind == QLatin1String("Line");
        const bool isCurve = kind == QLatin1String("Curve");
        const bool isSpiral = kind == QLatin1String("Spiral");
        if (!isLine && !isCurve && !isSpiral) {
            // A Feature can be passed over. Leaving out an unknown piece of geometry would tear a
            // hole in the chain, so that ends the reading.
            if (kind == QLatin1String("Feature")) {
                Skip();
                continue;
            }
            return Fail(where, QStringLiteral("is not a Line, Curve or Spiral, which is all this "
                                              "program reads of an alignment's geometry"));
        }

        const QXmlStreamAttributes attributes = m_xml.attributes();
        const QString rotText = attributes.value(QLatin1String("rot")).toString();
        // 1 turns left, -1 turns right, 0 is not stated. It later serves as the sign of the
        // curvature, with x to the east and y to the north.
        int rot = 0;
        if (rotText == QLatin1String("ccw"))
            rot = 1;
        else if (rotText == QLatin1String("cw"))
            rot = -1;
        else if (!rotText.isEmpty())
            return Fail(where, QStringLiteral("rot \"%1\" is neither cw nor ccw").arg(rotText));
        double radius = 0.0;
        bool hasRadius = false;
        double length = 0.0;
        bool hasLength = false;
        double radiusStart = 0.0;
        double radiusEnd = 0.0;
        double constant = 0.0;
        bool hasConstant = false;
        // Optional, since Start and Center give the radius; a stated one is compared with theirs.
        if (isCurve
            && !Number(where, "radius", Quantity::Radius, true, &radius, Optional, &hasRadius))
            return false;
        if (isSpiral) {
            if (!Number(where, "length", Quantity::Length, true, &length, Optional, &hasLength)
                || !Number(where, "radiusStart", Quantity::Radius, true, &radiusStart, Required)
                || !Number(where, "radiusEnd", Quantity::Radius, true, &radiusEnd, Required)
                || !Number(where, "constant", Quantity::Length, true, &constant, Optional,
                           &hasConstant))
                return false;
            // A curve's side can be worked out from its Center, but a spiral has none here, so it
            // must state its side.
            if (rot == 0)
                return Fail(where, QStringLiteral("has no rot (cw or ccw)"));
            const QString type = attributes.value(QLatin1String("spiType")).toString();
            if (!type.isEmpty() && type != QLatin1String("clothoid"))
                Warn(where, QStringLiteral("spiType \"%1\" is read as a clothoid").arg(type));
        }

        RawPoint start, end, center, pi;
        bool hasStart = false, hasEnd = false, hasCenter = false, hasPi = false;
        // Start, End, Center and PI may come in any order, so what is missing is judged after the
        // loop.
        while (m_xml.readNextStartElement()) {
            const QString part = m_xml.name().toString();
            const QString partWhere = where + QLatin1Char('/') + part;
            if (part == QLatin1String("Start")) {
                hasStart = ReadPoint(partWhere, &start);
                if (!hasStart)
                    return false;
            } else if (part == QLatin1String("End")) {
                hasEnd = ReadPoint(partWhere, &end);
                if (!hasEnd)
                    return false;
            } else if (part == QLatin1String("Center") && isCurve) {
                // A Center in a line or spiral goes to the last branch and is counted as skipped.
                hasCenter = ReadPoint(partWhere, &center);
                if (!hasCenter)
                    return false;
            } else if (part == QLatin1String("PI")) {
                hasPi = ReadPoint(partWhere, &pi);
                if (!hasPi)
                    return false;
            } else {
                Skip();
            }
        }
        if (m_xml.hasError())
            return FailXml();
        if (!hasStart)
            return Fail(where, QStringLiteral("has no Start"), line);
        if (!hasEnd)
            return Fail(where, QStringLiteral("has no End"), line);
        if (isCurve && !hasCenter)
            return Fail(where, QStringLiteral("has no Center"), line);

        const QPointF startPoint = Plan(start);
        const QPointF endPoint = Plan(end);
        PlanElement element;
        element.start = startPoint;
        element.startChainage = chainage;
        if (isLine) {
            const QPointF leg = endPoint - startPoint;
            element.length = std::hypot(leg.x(), leg.y());
            if (element.length <= 0.0) {
                // Left before the chain is carried on, so the next element is compared with the
                // one before this.
                Warn(where, QStringLiteral("has no length and is left out"));
                continue;
            }
            // Headings are in radians from the x axis, counterclockwise: due north is half of pi.
            element.startHeading = std::atan2(leg.y(), leg.x());
        } else if (isCurve) {
            const QPointF centre = Plan(center);
            const QPointF fromCentre = startPoint - centre;
            const QPointF toEnd = endPoint - centre;
            const double startRadius = std::hypot(fromCentre.x(), fromCentre.y());
            const double endRadius = std::hypot(toEnd.x(), toEnd.y());
            // Without a distance from the centre there is no direction to it, and the curvature
            // below would divide by zero.
            if (!(startRadius > 0.0))
                return Fail(where, QStringLiteral("Start is its Center"), line);
            // One centimetre up to a radius of 10 km, then a millionth of the radius: 5 cm at 50
            // km, where coordinates rounded in the document matter more.
            const double tolerance = std::max(kRadiusTolerance, 1e-6 * startRadius);
            if (hasRadius && std::abs(radius - startRadius) > tolerance)
                return Fail(where,
                            QStringLiteral("radius %1 m does not match Start-Center, %2 m")
                                .arg(Metres(radius), Metres(startRadius)),
                            line);
            // The arc is drawn with the start radius, so an End at another distance would not lie
            // on it.
            if (std::abs(endRadius - startRadius) > tolerance)
                return Fail(where,
                            QStringLiteral("End is %1 m from Center, Start %2 m")
                                .arg(Metres(endRadius), Metres(startRadius)),
                            line);
            // The directions from the centre to Start and End; the arc runs from a0 to a1.
            const double a0 = std::atan2(fromCentre.y(), fromCentre.x());
            const double a1 = std::atan2(toEnd.y(), toEnd.x());
            // remainder folds the difference into half a turn either way: from 170 to -170 degrees
            // is -340, which becomes 20, so ccw.
            if (rot == 0) {
                // The shorter way round, as the document does not say.
                rot = std::remainder(a1 - a0, 2.0 * kPi) >= 0.0 ? 1 : -1;
                Warn(where, QStringLiteral("has no rot: read as %1")
                                .arg(rot > 0 ? QStringLiteral("ccw") : QStringLiteral("cw")));
            }
            // The angle travelled in the direction of rot, brought to at least 0: from 0 to 90
            // degrees is 90 going ccw, but -90 and so 270 going cw.
            double sweep = std::fmod(rot * (a1 - a0), 2.0 * kPi);
            if (sweep < 0.0)
                sweep += 2.0 * kPi;
            if (sweep * startRadius < 1e-9)
                sweep = 2.0 * kPi; // Start on End: the whole circle
            element.length = startRadius * sweep;
            // The same at both ends, as an arc bends evenly; positive to the left, so a ccw radius
            // of 500 m gives 0.002.
            element.curvature = element.endCurvature = rot / startRadius;
            // A quarter turn from the radius: with Start due east of Center, a ccw arc sets out
            // north and a cw arc south.
            element.startHeading = a0 + rot * 0.5 * kPi;
        } else {
            // A stated length takes precedence over the constant. A constant of 200 from INF to
            // radius 400 gives 40000 / 400 = 100 m; the INF end counts as curvature 0.
            if (!hasLength && hasConstant) {
                // A clothoid's constant: A^2 = L / |1/R2 - 1/R1|.
                length = constant * constant
                         * std::abs((std::isinf(radiusEnd) ? 0.0 : 1.0 / radiusEnd)
                                    - (std::isinf(radiusStart) ? 0.0 : 1.0 / radiusStart));
                hasLength = true;
            }
            // Equal radii with only a constant come here too, since their curvatures differ by
            // nothing and the length is 0.
            if (!hasLength || !(length > 0.0))
                return Fail(where, QStringLiteral("has no length"), line);
            element.length = length;
            // The two ends differ, unlike an arc's; a radius of INF makes that end straight.
            element.curvature = std::isinf(radiusStart) ? 0.0 : rot / radiusStart;
            element.endCurvature = std::isinf(radiusEnd) ? 0.0 : rot / radiusEnd;
            QPointF towards;
            if (hasPi) {
                // The PI lies on the tangent at Start, so the way to it is the direction in which
                // the spiral sets out.
                towards = Plan(pi) - startPoint;
            }
            // A PI that falls on Start shows no direction; the previous element's end heading is
            // used then.
            if (hasPi && std::hypot(towards.x(), towards.y()) > 0.0) {
                element.startHeading = std::atan2(towards.y(), towards.x());
            } else if (hasPrevious) {
                element.startHeading = previousHeading;
            } else {
                return Fail(where,
                            QStringLiteral("has no PI and no element before it to give "
                                           "its direction"),
                            line);
            }
            // Follows the spiral along its full length. Since End took no part in building it, the
            // comparison catches a wrong rot, radius, length or PI alike.
            const QPointF computed = ElementPoint(element, element.length);
            const double miss =
                std::hypot(computed.x() - endPoint.x(), computed.y() - endPoint.y());
            if (miss > kSpiralEndTolerance)
                return Fail(where,
                            QStringLiteral("End is %1 m from the end its length and radii "
                                           "give")
                                .arg(Metres(miss)),
                            line);
            // Up to 1 cm passes silently, up to 5 cm with a warning.
            if (miss > kGapTolerance)
                Warn(where, QStringLiteral("End is %1 m from the end its length and radii give "
                                           "(tolerated)")
                                .arg(Metres(miss)));
        }

        // The first element has nothing to join on to.
        if (hasPrevious) {
            const double gap =
                std::hypot(startPoint.x() - previousEnd.x(), startPoint.y() - previousEnd.y());
            if (gap > kGapTolerance)
                return Fail(where,
                            QStringLiteral("Start is %1 m from the previous element's End")
                                .arg(Metres(gap)),
                            line);
            // Below a thousandth of a millimetre it is rounding and not worth a warning. A
            // tolerated gap is not closed: the element keeps its own Start.
            if (gap > 1e-6)
                Warn(where, QStringLiteral("Start is %1 m from the previous element's End "
                                           "(tolerated)")
                                .arg(Metres(gap)));
            // Folded into half a turn either way, so headings of 3.10 and -3.10 differ by 0.08 and
            // not by 6.20. A kink is reported but does not stop the reading.
            const double kink = std::remainder(element.startHeading - previousHeading, 2.0 * kPi);
            if (std::abs(kink) > kKinkReport)
                Warn(where, QStringLiteral("turns by %1° from the previous element's direction")
                                .arg(kink * 180.0 / kPi, 0, 'f', 3));
        }
        road.plan.push_back(element);
        // The sum of the lengths; tolerated gaps add nothing to it.
        chainage += element.length;
        hasPrevious = true;
        // The End as written, not the computed one, so a spiral's tolerated miss does not also
        // show up as a gap.
        previousEnd = endPoint;
        // The direction at the far end, after the element's whole turn.
        previousHeading = ElementHeading(element, element.length);
    }
    return !m_xml.hasError() || FailXml();
}

// The design line goes to pProfile, the ground line to pGround. The ground line serves FinishRoads
// as a profile when no ProfAlign was given.
bool Parser::ReadProfile(const QString &where, const Road &road,
                         std::vector<ProfilePoint> *pProfile, bool *pHaveProfile,
                         std::vector<QPointF> *pGround)
{
    int surfaces = 0;
    QString used;
    while (m_xml.readNextStartElement()) {
        const QString name = m_xml.name().toString();
        const QString profileName = m_xml.attributes().value(QLatin1String("name")).toString();
        if (name == QLatin1String("ProfAlign")) {
            // The first one rules, including one from an earlier Profile of this alignment, as the
            // flag belongs to the caller.
            if (*pHaveProfile) {
                Warn(where, QStringLiteral("ProfAlign \"%1\" is not used: the first, \"%2\", is")
                                .arg(profileName, used));
                m_xml.skipCurrentElement();
                continue;
            }
            used = profileName;
            const QString profileWhere =
                QStringLiteral("%1 ProfAlign \"%2\"").arg(where, profileName);
            if (!ReadProfAlign(profileWhere, road, pProfile))
                return false;
            *pHaveProfile = true;
        } else if (name == QLatin1String("ProfSurf")) {
            const QString surfaceWhere =
                QStringLiteral("%1 ProfSurf[%2]").arg(where).arg(++surfaces);
            if (surfaces > 1) {
                Warn(where,
                     QStringLiteral("ProfSurf \"%1\" is not used: the first is").arg(profileName));
                m_xml.skipCurrentElement();
                continue;
            }
            // A PntList2D of station-elevation pairs, or PVIs.
            while (m_xml.readNextStartElement()) {
                // A copy: a view of the name dies with the reader's buffer as it reads on.
                const QString part = m_xml.name().toString();
                if (part != QLatin1String("PntList2D") && part != QLatin1String("PVI")) {
                    Skip();
                    continue;
                }
                const qint64 line = m_xml.lineNumber();
                const QString text = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
                NumberList list(text);
                double station = 0.0;
                double elevation = 0.0;
                bool bad = false;
                while (list.Next(&station, &bad)) {
                    // The text may end before a station but not between a station and its
                    // elevation: "0 10.5 20" is refused for its lone 20.
                    if (!list.Next(&elevation, &bad)) {
                        bad = true;
                        break;
                    }
                    // A station counts from staStart: 1020 with a start of 1000 is 20 m along the
                    // road.
                    const double chainage = station * m_units.metresPerUnit - road.startStation;
                    const double z = elevation * m_units.metresPerUnit;
                    if (NumberProblem(chainage, Quantity::Station)
                        || NumberProblem(z, Quantity::Elevation)) {
                        bad = true;
                        break;
                    }
                    pGround->emplace_back(chainage, z);
                }
                if (bad)
                    return Fail(surfaceWhere + QLatin1Char('/') + part,
                                QStringLiteral("is not a list of station and elevation pairs"),
                                line);
            }
            // FinishRoads takes these points in rising order. Stable, so of two at the same
            // chainage the first in the document comes first and is the one it keeps.
            std::stable_sort(pGround->begin(), pGround->end(),
                             [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
        } else {
            Skip();
        }
    }
    return !m_xml.hasError() || FailXml();
}

// Reads the points first and checks the curves afterwards, as the reach of a curve depends on the
// grade to the point after it, which is not yet known while reading.
bool Parser::ReadProfAlign(const QString &where, const Road &road,
                           std::vector<ProfilePoint> *pProfile)
{
    QHash<QString, int> counts;
    // Line and path of each point, parallel to the profile, so that the later checks can still say
    // where a point stands in the document.
    std::vector<qint64> lines;
    std::vector<QString> wheres;
    while (m_xml.readNextStartElement()) {
        const QString kind = m_xml.name().toString();
        const bool pvi = kind == QLatin1String("PVI");
        const bool para = kind == QLatin1String("ParaCurve");
        const bool unsym = kind == QLatin1String("UnsymParaCurve");
        const bool circ = kind == QLatin1String("CircCurve");
        if (!pvi && !para && !unsym && !circ) {
            Skip();
            continue;
        }
        const QString elementWhere =
            QStringLiteral("%1/%2[%3]").arg(where, kind).arg(++counts[kind]);
        const qint64 line = m_xml.lineNumber();
        ProfilePoint point;
        // Each kind fills its own fields: ParaCurve one length, UnsymParaCurve two, CircCurve a
        // radius. The checks below tell the kinds apart by which of these exceed 0.
        if (para
            && !Number(elementWhere, "length", Quantity::Length, true, &point.curveLength,
                       Required))
            return false;
        if (unsym
            && (!Number(elementWhere, "lengthIn", Quantity::Length, true, &point.lengthIn, Required)
                || !Number(elementWhere, "lengthOut", Quantity::Length, true, &point.lengthOut,
                           Required)))
            return false;
        if (circ
            && (!Number(elementWhere, "radius", Quantity::Radius, true, &point.radius, Required)
                || !Number(elementWhere, "length", Quantity::Length, true, &point.curveLength,
                           Optional)))
            return false;
        if (circ && std::isinf(point.radius))
            point.radius = 0.0; // a straight change of grade
        double values[2] = {0.0, 0.0};
        int count = 0;
        // Station and elevation, both required.
        if (!ReadNumbers(elementWhere, values, 2, 2, &count))
            return false;
        point.chainage = values[0] * m_units.metresPerUnit - road.startStation;
        point.elevation = values[1] * m_units.metresPerUnit;
        if (const char *pReason = NumberProblem(point.elevation, Quantity::Elevation))
            return Fail(elementWhere, QStringLiteral("elevation %1").arg(QLatin1String(pReason)),
                        line);
        // Strictly rising, so the distances that the grades below are divided by are greater than
        // 0.
        if (!pProfile->empty() && !(point.chainage > pProfile->back().chainage))
            return Fail(elementWhere,
                        QStringLiteral("station %1 is not after the one before it")
                            .arg(values[0], 0, 'g', 12),
                        line);
        pProfile->push_back(point);
        lines.push_back(line);
        wheres.push_back(elementWhere);
    }
    if (m_xml.hasError())
        return FailXml();
    // Must precede the loop below, where size() - 1 of an empty profile would wrap around to a
    // huge index.
    if (pProfile->empty())
        return Fail(where, QStringLiteral("has no PVI"));
    std::vector<ProfilePoint> &profile = *pProfile;
    // A curve at an end has no grade on one side: its point stays, its curve goes.
    for (size_t i : {size_t(0), profile.size() - 1}) {
        // With a single point both rounds meet the same one; the second finds its curve cleared
        // and does not warn again.
        ProfilePoint &point = profile[i];
        if (point.curveLength > 0.0 || point.lengthIn > 0.0 || point.lengthOut > 0.0
            || point.radius > 0.0) {
            Warn(wheres[i], QStringLiteral("ends the profile: its curve is left out"));
            point.curveLength = point.lengthIn = point.lengthOut = point.radius = 0.0;
        }
    }
    // Each curve within its two grades, none overlapping the next.
    double previousEnd = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < profile.size(); ++i) {
        const ProfilePoint &point = profile[i];
        if (i > 0) {
            const double grade = (point.elevation - profile[i - 1].elevation)
                                 / (point.chainage - profile[i - 1].chainage);
            // Negated, so that a grade that is not a number is refused too.
            if (!(std::abs(grade) <= limits::kSteepestGrade))
                return Fail(wheres[i],
                            QStringLiteral("the grade from the point before is %1 %, steeper "
                                           "than %2 %")
                                .arg(QString::number(100.0 * grade, 'g', 10),
                                     limits::Number(100.0 * limits::kSteepestGrade)),
                            lines[i]);
        }
        // How far the curve reaches before and after its point, measured along the chainage. Both
        // stay 0 at the two ends, whose curves are gone.
        double in = 0.0;
        double out = 0.0;
        if (i > 0 && i + 1 < profile.size()) {
            const double gradeIn = (point.elevation - profile[i - 1].elevation)
                                   / (point.chainage - profile[i - 1].chainage);
            const double gradeOut = (profile[i + 1].elevation - point.elevation)
                                    / (profile[i + 1].chainage - point.chainage);
            // A circle touches both grades at R tan(half the angle between them), measured along
            // the slope; the cosines turn that into chainage. Radius 1000 between +2 % and -2 %
            // reaches about 20 m each way. The optional length plays no part.
            if (point.radius > 0.0) {
                const double a1 = std::atan(gradeIn);
                const double a2 = std::atan(gradeOut);
                const double tangent = point.radius * std::tan(0.5 * std::abs(a2 - a1));
                in = tangent * std::cos(a1);
                out = tangent * std::cos(a2);
            } else if (point.lengthIn > 0.0 || point.lengthOut > 0.0) {
                in = point.lengthIn;
                out = point.lengthOut;
            } else {
                in = out = 0.5 * point.curveLength;
            }
        }
        // Curves may touch; the small allowance is for rounding. Curves of 80 m at 100 and 60 m at
        // 160 end at 140 and begin at 130, so they are refused.
        if (point.chainage - in < previousEnd - 1e-6)
            return Fail(wheres[i], QStringLiteral("its curve overlaps the one before it"),
                        lines[i]);
        if (i > 0 && point.chainage - in < profile[i - 1].chainage - 1e-6)
            return Fail(wheres[i],
                        QStringLiteral("its curve reaches back past the point before it"),
                        lines[i]);
        // Beyond the next point the grade is another one, which this curve was not laid out for.
        if (i + 1 < profile.size() && point.chainage + out > profile[i + 1].chainage + 1e-6)
            return Fail(wheres[i], QStringLiteral("its curve reaches past the point after it"),
                        lines[i]);
        previousEnd = point.chainage + out;
    }
    return true;
}

bool Parser::ReadSurfaces()
{
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("Surface")) {
            if (!ReadSurface())
                return false;
        } else {
            Skip();
        }
    }
    return !m_xml.hasError() || FailXml();
}

// Adds one terrain to the project, or none when the surface has no TIN definition, which is not an
// error.
bool Parser::ReadSurface()
{
    NoteGeometry();
    const qint64 line = m_xml.lineNumber();
    QString name = m_xml.attributes().value(QLatin1String("name")).toString();
    if (name.isEmpty())
        name = QStringLiteral("Surface %1").arg(m_project.surfaces.size() + 1);
    const QString where = QStringLiteral("Surface \"%1\"").arg(name);
    std::vector<TerrainPoint> points;
    std::vector<Terrain::Face> faces;
    bool haveDefinition = false;
    while (m_xml.readNextStartElement()) {
        // Once a TIN has been read, a further Definition is counted as skipped.
        if (m_xml.name() != QLatin1String("Definition") || haveDefinition) {
            Skip();
            continue;
        }
        const QString type = m_xml.attributes().value(QLatin1String("surfType")).toString();
        // A missing surfType is refused here too, as an empty text. haveDefinition stays false, so
        // a TIN that follows is still read.
        if (type.compare(QLatin1String("TIN"), Qt::CaseInsensitive) != 0) {
            Warn(where, QStringLiteral("its Definition is of surfType \"%1\", not TIN, and is "
                                       "not read")
                            .arg(type));
            Skip();
            continue;
        }
        haveDefinition = true;
        if (!ReadDefinition(where, &points, &faces))
            return false;
    }
    if (m_xml.hasError())
        return FailXml();
    if (!haveDefinition)
        return true;
    Terrain terrain;
    QString problem;
    // Here the points and faces are handed over; both lists are not used again after this call.
    if (!terrain.Build(name, std::move(points), std::move(faces), &problem))
        return Fail(where, problem, line);
    // The surface is kept all the same; FinishRoads passes over it when it picks the terrain.
    if (terrain.IsEmpty())
        Warn(where, QStringLiteral("has no visible faces"));
    m_project.surfaces.push_back(std::move(terrain));
    return true;
}

// Faces are resolved as they are read, so the points they name must stand before them. A face
// holds positions in pPoints, not the ids of the document.
bool Parser::ReadDefinition(const QString &where, std::vector<TerrainPoint> *pPoints,
                            std::vector<Terrain::Face> *pFaces)
{
    // Point ids are mostly whole numbers; others are looked up by their text.
    NumberedIds numberedIds;
    // Ids that WholeNumber refuses, compared as exact text.
    QHash<QString, uint32_t> namedIds;
    int invisible = 0;
    int pointIndex = 0;
    int faceIndex = 0;
    std::vector<QString> faceWheres;
    while (m_xml.readNextStartElement()) {
        const QString part = m_xml.name().toString();
        if (part == QLatin1String("Pnts")) {
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() != QLatin1String("P")) {
                    Skip();
                    continue;
                }
                ++pointIndex;
                const qint64 line = m_xml.lineNumber();
                // Builds its text only when a message needs it, and reads pointIndex at that
                // moment.
                const auto pointWhere = [&] {
                    return QStringLiteral("%1 Pnts/P[%2]").arg(where).arg(pointIndex);
                };
                {
                    // Let go of the attributes before reading on: holding them would make the
                    // reader copy its own at the next element.
                    const QXmlStreamAttributes attributes = m_xml.attributes();
                    const QStringView id = attributes.value(QLatin1String("id"));
                    if (id.isEmpty())
                        return Fail(pointWhere(), QStringLiteral("has no id"));
                    // The position this point gets when it is added below. A failure in between
                    // ends the whole reading, so ids and points stay in step.
                    const uint32_t index = static_cast<uint32_t>(pPoints->size());
                    long long number = 0;
                    bool duplicate = false;
                    if (WholeNumber(id, &number)) {
                        duplicate = !numberedIds.Insert(number, index);
                    } else {
                        const QString name = id.toString();
                        // Asked first, because insert would silently replace the earlier entry.
                        duplicate = namedIds.contains(name);
                        namedIds.insert(name, index);
                    }
                    if (duplicate)
                        return Fail(pointWhere(),
                                    QStringLiteral("id \"%1\" is taken by another point")
                                        .arg(id.toString()));
                }
                double values[3] = {0.0, 0.0, 0.0};
                int count = 0;
                if (!ReadNumbers(pointWhere, values, 3, 3, &count))
                    return false;
                // Swapped as in Plan(): the second number is the easting and becomes x.
                TerrainPoint point{values[1] * m_units.metresPerUnit,
                                   values[0] * m_units.metresPerUnit,
                                   values[2] * m_units.metresPerUnit};
                if (NumberProblem(point.x, Quantity::Coordinate)
                    || NumberProblem(point.y, Quantity::Coordinate)
                    || NumberProblem(point.z, Quantity::Elevation))
                    return Fail(pointWhere(), QStringLiteral("its coordinates are out of range"),
                                line);
                pPoints->push_back(point);
            }
        } else if (part == QLatin1String("Faces")) {
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() != QLatin1String("F")) {
                    Skip();
                    continue;
                }
                ++faceIndex;
                const qint64 line = m_xml.lineNumber();
                const bool hidden =
                    m_xml.attributes().value(QLatin1String("i")) == QLatin1String("1");
                // Read for a hidden face as well, since the reader has to get past it. Its points
                // are then not looked up, so it may name unknown ones.
                if (!ReadText())
                    return false;
                const QString &text = m_text;
                if (hidden) {
                    ++invisible;
                    continue;
                }
                const auto faceWhere = [&] {
                    return QStringLiteral("%1 Faces/F[%2]").arg(where).arg(faceIndex);
                };
                Terrain::Face face{};
                int corners = 0;
                // Words are cut as views, so a face with numeric ids needs no string of its own
                // for each corner.
                const QStringView view(text);
                qsizetype at = 0;
                const qsizetype size = view.size();
                while (at < size) {
                    while (at < size && view[at].isSpace())
                        ++at;
                    if (at >= size)
                        break;
                    qsizetype wordEnd = at;
                    while (wordEnd < size && !view[wordEnd].isSpace())
                        ++wordEnd;
                    const QStringView word = view.mid(at, wordEnd - at);
                    at = wordEnd;
                    // Tested before the lookup writes to face[corners], which has room for three.
                    if (corners == 3)
                        return Fail(faceWhere(), QStringLiteral("names more than three points"),
                                    line);
                    long long number = 0;
                    bool found = false;
                    // Writes the corner directly when the id is known.
                    if (WholeNumber(word, &number)) {
                        found = numberedIds.Find(number, &face[corners]);
                    }
                    // Ids that are not plain numbers, or have more than eighteen digits, were
                    // stored by text. A plain number that is unknown finds nothing here either and
                    // leads to the message below.
                    if (!found) {
                        const auto it = namedIds.constFind(word.toString());
                        if ((found = it != namedIds.constEnd()))
                            face[corners] = it.value();
                    }
                    if (!found)
                        return Fail(faceWhere(),
                                    QStringLiteral("names point \"%1\", which is not in Pnts")
                                        .arg(word.toString()),
                                    line);
                    ++corners;
                }
                if (corners != 3)
                    return Fail(faceWhere(),
                                QStringLiteral("names %1 points, not three").arg(corners), line);
                // The corners keep the order in which the document names them.
                pFaces->push_back(face);
            }
        } else {
            Skip();
        }
    }
    // One warning with the count, as a surface may have very many such faces.
    if (invisible > 0)
        Warn(where, QStringLiteral("%1 invisible face(s) left out").arg(invisible));
    return !m_xml.hasError() || FailXml();
}

// Order matters: the terrain is chosen first, then roads without a design profile are laid on it,
// and last the ground level is taken from the terrain or the lowest road.
bool Parser::FinishRoads()
{
    if (!m_project.surfaces.empty()) {
        for (size_t i = 0; i < m_project.surfaces.size(); ++i) {
            // The first surface that has faces becomes the terrain.
            if (!m_project.surfaces[i].IsEmpty()) {
                m_project.terrain = static_cast<int>(i);
                break;
            }
        }
    }
    const Terrain *pTerrain = ActiveTerrain(m_project);
    // Stays infinite when there are no roads, which the test further down relies on.
    double lowest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < m_project.roads.size(); ++i) {
        Road &road = m_project.roads[i];
        if (m_needsProfile[i]) {
            // No design profile: the ground line, else the terrain, else level.
            const QString where = QStringLiteral("Alignment \"%1\"").arg(road.name);
            road.profile.clear();
            // One point makes no line; the road then goes to the terrain or to level ground.
            if (road.groundProfile.size() >= 2) {
                for (const QPointF &point : road.groundProfile) {
                    // Leaves out points at a chainage already taken, so the profile rises
                    // strictly, as one from a ProfAlign does.
                    if (road.profile.empty() || point.x() > road.profile.back().chainage)
                        road.profile.push_back({point.x(), point.y()});
                }
                Warn(where, QStringLiteral("has no ProfAlign: it follows its ProfSurf"));
            } else if (pTerrain) {
                const double length = Length(road);
                // Rounded up, so points are at most 20 m apart: 50 m gives 3 steps of 16.7 m. The
                // upper limit takes over beyond 40 km, where 100 km gives points 50 m apart. At
                // least one step keeps the division below valid.
                const int steps = std::clamp(
                    static_cast<int>(std::ceil(length / kNoProfileSpacing)), 1, kMostDrapedPoints);
                // Includes the last step, so both ends of the road are tried.
                for (int step = 0; step <= steps; ++step) {
                    const double chainage = length * step / steps;
                    const QPointF at = PointAt(road, chainage);
                    // Empty where the terrain has no surface; such a place gets no point.
                    const std::optional<double> z = pTerrain->ElevationAt(at.x(), at.y());
                    if (z)
                        road.profile.push_back({chainage, *z});
                }
                Warn(where, QStringLiteral("has no ProfAlign: it lies on the terrain"));
            }
            // Reached without ground line and terrain, and also when no point of the road had an
            // elevation on the terrain. It gives the road the one point it needs.
            if (road.profile.empty()) {
                road.profile.push_back({0.0, 0.0});
                Warn(where, QStringLiteral("has no ProfAlign: it lies at elevation 0"));
            }
        }
        // Covers every road, also those with a design profile of their own.
        for (const ProfilePoint &point : road.profile)
            lowest = std::min(lowest, point.elevation);
    }
    // A terrain decides alone, even if a road runs lower. Without one, a lowest road at 12.5 puts
    // the ground at 10.5; without roads the value is left as it was.
    if (pTerrain)
        m_project.terrainElevation = pTerrain->MinElevation();
    else if (std::isfinite(lowest))
        m_project.terrainElevation = lowest - 2.0; // level ground a little below the lowest road
    return true;
}

} // namespace

bool LooksLikeLandXml(const QByteArray &data)
{
    // The beginning is enough to find the root element, so a large file is not read through. A
    // root that starts later is not recognised.
    QXmlStreamReader xml(data.left(64 * 1024));
    while (!xml.atEnd()) {
        // The first start tag decides, whatever follows. Data that is not XML puts the reader in
        // an error state, which ends the loop with false.
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == QLatin1String("LandXML");
    }
    return false;
}

bool ReadLandXml(const QByteArray &xml, RoadProject &project, QString *pProblem)
{
    // Read into a project of its own, so the caller's stays as it was when the reading fails.
    RoadProject read;
    Parser parser(xml, nullptr);
    bool ok = parser.Parse(read);
    QString problem = parser.Problem();
    // Two readings are the most there can be: with its units fixed, the second parser does not
    // report late ones.
    if (!ok && parser.LateUnits()) {
        const UnitChoice units = *parser.LateUnits();
        Parser again(xml, &units);
        ok = again.Parse(read);
        problem = again.Problem();
    }
    if (ok) {
        project = std::move(read);
        return true;
    }
    // pProblem may be null when the caller does not want the text.
    if (pProblem)
        *pProblem = problem;
    return false;
}

// The whole file is held in memory, as it may have to be read twice. On failure project is left
// unchanged.
bool LoadLandXml(const QString &path, RoadProject &project, QString *pProblem)
{
    QFile file(path);
    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        // readAll gives back what it got even when reading broke off, so the error has to be asked
        // for; otherwise a cut file would be reported as bad XML.
        if (file.error() != QFileDevice::NoError)
            problem = file.errorString();
        else if (ReadLandXml(bytes, project, &problem)) {
            // Set here, as ReadLandXml knows only the bytes and has just replaced the whole
            // project.
            project.sourceFile = path;
            return true;
        }
    }
    if (pProblem)
        *pProblem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), problem);
    return false;
}

} // namespace scene

#include "QuiloRoam/RoamSchemeManager.h"

#include "DocumentScanner.h"

#include <pelta/DebugMessageMgr.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace quilo {

namespace {

constexpr char kFormatName[] = "QuiloRoamSchemes";
constexpr int kFormatVersion = 1;
constexpr char kBackupSuffix[] = ".unreadable";
constexpr int kVectorSize = 3;
// Room for one keyframe line of the saved document (about 210 bytes with full-precision
// coordinates), to size each buffer once.
constexpr int kKeyframeBytesEstimate = 256;
// Below this many keyframes a save is quicker than starting threads for it.
constexpr size_t kParallelSaveKeyframes = 4096;
constexpr int kMaxSaveThreads = 8;
constexpr char32_t kByteOrderMark = 0xFEFF;
// The largest scheme file Load reads, and so the largest Save writes.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

using SchemeList = std::vector<std::shared_ptr<CRoamScheme>>;
using KeyframeMap = std::map<double, CameraPositionParam>;
using AttributeMap = std::map<double, KeyframeAttributes>;

CRoamSchemeManager *g_pInstance = nullptr;

QString DefaultSchemeName(int n)
{
    return QStringLiteral("漫游方案%1").arg(n);
}

QString NumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

constexpr char kFieldOfViewKey[] = "fieldOfView";
constexpr char kInterpolationKey[] = "interpolation";
constexpr char kEaseInKey[] = "easeIn";
constexpr char kEaseOutKey[] = "easeOut";
constexpr double kMaxFieldOfView = 180.0; // degrees, not included; nor is 0

constexpr char kNoSuchScheme[] = "there is no scheme of this name";
constexpr char kNoKeyframeThere[] = "the scheme has no keyframe at this time";

// Why time cannot be a keyframe time ("is negative"), or null.
const char *TimeProblem(double time)
{
    if (!std::isfinite(time))
        return "is not finite";
    if (time < 0.0)
        return "is negative";
    return nullptr;
}

// The keyframe stored exactly at time, or end. NaN is neither less nor greater than any
// key, so the map alone would take it for whichever key it meets first.
KeyframeMap::iterator FindKeyframe(KeyframeMap &data, double time)
{
    return std::isnan(time) ? data.end() : data.find(time);
}

// The interpolation's name in a file, or null for a value that is none of them.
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
    return nullptr;
}

bool IsFieldOfView(double degrees)
{
    return degrees > 0.0 && degrees < kMaxFieldOfView;
}

bool IsEase(double amount)
{
    return amount >= 0.0 && amount <= 1.0;
}

// Why attributes cannot be a keyframe's ("the ease in 2 is not between 0 and 1"), or empty.
QString AttributesProblem(const KeyframeAttributes &attributes)
{
    if (!IsFieldOfView(attributes.fieldOfView)) {
        return QStringLiteral("the field of view %1 is not between 0 and 180 degrees")
            .arg(NumberText(attributes.fieldOfView));
    }
    if (!InterpolationName(attributes.interpolation)) {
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
    return KeyframeWhere(nScheme, nKeyframe)
           + QStringLiteral(".camera.%1[%2]").arg(QLatin1String(vectorName)).arg(nComponent);
}

// Why value does not have type ("is missing", "is not a number"...), or null when it has.
const char *TypeMismatch(const QJsonValue &value, QJsonValue::Type type)
{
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
    default:
        return "has the wrong type";
    }
}

QString WithReason(const QString &where, const char *reason)
{
    return where + QLatin1Char(' ') + QLatin1String(reason);
}

// Turns a parsed document into schemes in one pass, stopping at the first
// value that does not fit; the caller keeps the result only when it succeeds.
class DocumentReader
{
public:
    // attributes receives, by scheme index, the keyframes' attributes that are not the defaults.
    bool Read(const QJsonDocument &document, SchemeList &schemes,
              std::vector<AttributeMap> &attributes);
    QString Problem() const { return m_problem; }

private:
    bool ReadScheme(const QJsonValue &value, int nScheme, SchemeList &schemes,
                    AttributeMap &attributes);
    bool ReadKeyframe(const QJsonArray &keyframes, int nScheme, int nKeyframe, KeyframeMap &data,
                      AttributeMap &attributes);
    bool ReadAttributes(const QJsonObject &keyframe, int nScheme, int nKeyframe,
                        KeyframeAttributes &attributes);
    bool ReadEase(const QJsonObject &keyframe, const char *key, int nScheme, int nKeyframe,
                  double &amount);
    bool ReadVector(const QJsonObject &camera, const char *name, int nScheme, int nKeyframe,
                    pelta::Vector3d &vector);
    bool Fail(const QString &problem)
    {
        m_problem = problem;
        return false;
    }

    QHash<QString, int> m_schemeIndexByName;
    QString m_problem;
};

bool DocumentReader::Read(const QJsonDocument &document, SchemeList &schemes,
                          std::vector<AttributeMap> &attributes)
{
    if (!document.isObject())
        return Fail(QStringLiteral("the document is not a JSON object"));
    const QJsonObject root = document.object();

    const QJsonValue format = root.value(QLatin1String("format"));
    if (const char *pReason = TypeMismatch(format, QJsonValue::String))
        return Fail(WithReason(QStringLiteral("format"), pReason));
    if (format.toString() != QLatin1String(kFormatName)) {
        return Fail(QStringLiteral("format is \"%1\", expected \"%2\"")
                        .arg(format.toString(), QLatin1String(kFormatName)));
    }

    const QJsonValue version = root.value(QLatin1String("version"));
    if (const char *pReason = TypeMismatch(version, QJsonValue::Double))
        return Fail(WithReason(QStringLiteral("version"), pReason));
    const double versionNumber = version.toDouble();
    if (!(versionNumber >= 1.0) || versionNumber != std::floor(versionNumber))
        return Fail(
            QStringLiteral("version %1 is not a version number").arg(NumberText(versionNumber)));
    if (versionNumber > kFormatVersion) {
        return Fail(QStringLiteral("version %1 is newer than this program reads (%2)")
                        .arg(NumberText(versionNumber))
                        .arg(kFormatVersion));
    }

    const QJsonValue schemesValue = root.value(QLatin1String("schemes"));
    if (const char *pReason = TypeMismatch(schemesValue, QJsonValue::Array))
        return Fail(WithReason(QStringLiteral("schemes"), pReason));
    const QJsonArray schemeArray = schemesValue.toArray();
    schemes.reserve(static_cast<size_t>(schemeArray.size()));
    attributes.assign(static_cast<size_t>(schemeArray.size()), AttributeMap());
    for (int nScheme = 0; nScheme < schemeArray.size(); ++nScheme) {
        if (!ReadScheme(schemeArray.at(nScheme), nScheme, schemes,
                        attributes[static_cast<size_t>(nScheme)]))
            return false;
    }
    return true;
}

bool DocumentReader::ReadScheme(const QJsonValue &value, int nScheme, SchemeList &schemes,
                                AttributeMap &attributes)
{
    if (const char *pReason = TypeMismatch(value, QJsonValue::Object))
        return Fail(WithReason(SchemeWhere(nScheme), pReason));
    const QJsonObject object = value.toObject();

    const QJsonValue nameValue = object.value(QLatin1String("name"));
    if (const char *pReason = TypeMismatch(nameValue, QJsonValue::String))
        return Fail(WithReason(SchemeWhere(nScheme) + QStringLiteral(".name"), pReason));
    const QString name = nameValue.toString();
    if (name.isEmpty())
        return Fail(SchemeWhere(nScheme) + QStringLiteral(".name is empty"));
    const auto earlier = m_schemeIndexByName.constFind(name);
    if (earlier != m_schemeIndexByName.constEnd()) {
        return Fail(QStringLiteral("%1.name \"%2\" is also the name of %3")
                        .arg(SchemeWhere(nScheme), name, SchemeWhere(earlier.value())));
    }
    m_schemeIndexByName.insert(name, nScheme);

    const QJsonValue keyframesValue = object.value(QLatin1String("keyframes"));
    if (const char *pReason = TypeMismatch(keyframesValue, QJsonValue::Array))
        return Fail(WithReason(SchemeWhere(nScheme) + QStringLiteral(".keyframes"), pReason));
    const QJsonArray keyframes = keyframesValue.toArray();
    KeyframeMap data;
    for (int nKeyframe = 0; nKeyframe < keyframes.size(); ++nKeyframe) {
        if (!ReadKeyframe(keyframes, nScheme, nKeyframe, data, attributes))
            return false;
    }

    auto pScheme = std::make_shared<CRoamScheme>(name);
    pScheme->SetSchemeData(std::move(data));
    schemes.push_back(std::move(pScheme));
    return true;
}

bool DocumentReader::ReadKeyframe(const QJsonArray &keyframes, int nScheme, int nKeyframe,
                                  KeyframeMap &data, AttributeMap &attributes)
{
    const QJsonValue value = keyframes.at(nKeyframe);
    if (const char *pReason = TypeMismatch(value, QJsonValue::Object))
        return Fail(WithReason(KeyframeWhere(nScheme, nKeyframe), pReason));
    const QJsonObject object = value.toObject();

    const QJsonValue timeValue = object.value(QLatin1String("time"));
    if (const char *pReason = TypeMismatch(timeValue, QJsonValue::Double))
        return Fail(
            WithReason(KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".time"), pReason));
    const double time = timeValue.toDouble();
    // Qt's parser already refuses numbers that overflow; this guards the rest.
    if (!std::isfinite(time))
        return Fail(KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".time is not finite"));
    if (time < 0.0)
        return Fail(KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".time is negative"));

    const QJsonValue cameraValue = object.value(QLatin1String("camera"));
    if (const char *pReason = TypeMismatch(cameraValue, QJsonValue::Object))
        return Fail(
            WithReason(KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".camera"), pReason));
    const QJsonObject camera = cameraValue.toObject();
    CameraPositionParam param;
    if (!ReadVector(camera, "eye", nScheme, nKeyframe, param.eye)
        || !ReadVector(camera, "target", nScheme, nKeyframe, param.target)
        || !ReadVector(camera, "up", nScheme, nKeyframe, param.up)) {
        return false;
    }
    KeyframeAttributes keyframeAttributes;
    if (!ReadAttributes(object, nScheme, nKeyframe, keyframeAttributes))
        return false;

    // Saved documents list times in ascending order, so the end is the usual place.
    const size_t sizeBefore = data.size();
    data.emplace_hint(data.end(), time, param);
    if (data.size() == sizeBefore) {
        int nEarlier = 0;
        while (keyframes.at(nEarlier).toObject().value(QLatin1String("time")).toDouble() != time)
            ++nEarlier;
        return Fail(QStringLiteral("%1.time %2 is also the time of %3")
                        .arg(KeyframeWhere(nScheme, nKeyframe), NumberText(time),
                             KeyframeWhere(nScheme, nEarlier)));
    }
    if (keyframeAttributes != KeyframeAttributes())
        attributes.emplace_hint(attributes.end(), time, keyframeAttributes);
    return true;
}

// Each attribute is optional; a keyframe without it has the default.
bool DocumentReader::ReadAttributes(const QJsonObject &keyframe, int nScheme, int nKeyframe,
                                    KeyframeAttributes &attributes)
{
    const auto where = [&](const char *key) {
        return KeyframeWhere(nScheme, nKeyframe) + QLatin1Char('.') + QLatin1String(key);
    };
    const QJsonValue fieldOfView = keyframe.value(QLatin1String(kFieldOfViewKey));
    if (!fieldOfView.isUndefined()) {
        if (const char *pReason = TypeMismatch(fieldOfView, QJsonValue::Double))
            return Fail(WithReason(where(kFieldOfViewKey), pReason));
        attributes.fieldOfView = fieldOfView.toDouble();
        if (!IsFieldOfView(attributes.fieldOfView)) {
            return Fail(QStringLiteral("%1 %2 is not between 0 and 180 degrees")
                            .arg(where(kFieldOfViewKey), NumberText(attributes.fieldOfView)));
        }
    }
    const QJsonValue interpolation = keyframe.value(QLatin1String(kInterpolationKey));
    if (!interpolation.isUndefined()) {
        if (const char *pReason = TypeMismatch(interpolation, QJsonValue::String))
            return Fail(WithReason(where(kInterpolationKey), pReason));
        const QString name = interpolation.toString();
        bool known = false;
        for (const auto kind : {KeyframeInterpolation::Smooth, KeyframeInterpolation::Linear,
                                KeyframeInterpolation::Hold}) {
            if (name == QLatin1String(InterpolationName(kind))) {
                attributes.interpolation = kind;
                known = true;
            }
        }
        if (!known) {
            return Fail(QStringLiteral("%1 is \"%2\", expected \"smooth\", \"linear\" or \"hold\"")
                            .arg(where(kInterpolationKey), name));
        }
    }
    return ReadEase(keyframe, kEaseInKey, nScheme, nKeyframe, attributes.easeIn)
           && ReadEase(keyframe, kEaseOutKey, nScheme, nKeyframe, attributes.easeOut);
}

bool DocumentReader::ReadEase(const QJsonObject &keyframe, const char *key, int nScheme,
                              int nKeyframe, double &amount)
{
    const QJsonValue value = keyframe.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    const QString where = KeyframeWhere(nScheme, nKeyframe) + QLatin1Char('.') + QLatin1String(key);
    if (const char *pReason = TypeMismatch(value, QJsonValue::Double))
        return Fail(WithReason(where, pReason));
    amount = value.toDouble();
    if (!IsEase(amount))
        return Fail(QStringLiteral("%1 %2 is not between 0 and 1").arg(where, NumberText(amount)));
    return true;
}

bool DocumentReader::ReadVector(const QJsonObject &camera, const char *name, int nScheme,
                                int nKeyframe, pelta::Vector3d &vector)
{
    const QJsonValue value = camera.value(QLatin1String(name));
    const auto where = [&] {
        return KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".camera.") + QLatin1String(name);
    };
    if (const char *pReason = TypeMismatch(value, QJsonValue::Array))
        return Fail(WithReason(where(), pReason));
    const QJsonArray components = value.toArray();
    if (components.size() != kVectorSize) {
        return Fail(QStringLiteral("%1 has %2 components, expected %3")
                        .arg(where())
                        .arg(components.size())
                        .arg(kVectorSize));
    }
    double *const pTargets[kVectorSize] = {&vector.x, &vector.y, &vector.z};
    for (int nComponent = 0; nComponent < kVectorSize; ++nComponent) {
        const QJsonValue component = components.at(nComponent);
        if (const char *pReason = TypeMismatch(component, QJsonValue::Double))
            return Fail(WithReason(ComponentWhere(nScheme, nKeyframe, name, nComponent), pReason));
        const double number = component.toDouble();
        if (!std::isfinite(number)) {
            return Fail(ComponentWhere(nScheme, nKeyframe, name, nComponent)
                        + QStringLiteral(" is not finite"));
        }
        *pTargets[nComponent] = number;
    }
    return true;
}

// What a file holds besides the schemes' names and keyframes: the members this program
// does not read, to be given to the schemes and written back.
struct LoadedForeignMembers
{
    QByteArray document;
    std::vector<QByteArray> schemes; // by scheme index
    // By scheme index, then keyframe time: the keyframe's members, then its camera's.
    std::vector<std::map<double, std::pair<QByteArray, QByteArray>>> keyframes;
    // By scheme index: the keyframes' attributes that are not the defaults.
    std::vector<AttributeMap> attributes;
};

#ifdef Q_OS_UNIX
// "a named pipe": what a file of this mode is, for a file that is not a regular one.
QString FileKind(mode_t mode)
{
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
    return QStringLiteral("a special file");
}

QString NotRegular(mode_t mode)
{
    return QStringLiteral("it is %1, not a regular file").arg(FileKind(mode));
}
#endif

QString TooLarge(qint64 size)
{
    return QStringLiteral("it holds %1 bytes, more than the %2 bytes (256 MiB) a scheme file may "
                          "hold")
        .arg(size)
        .arg(kMaxFileBytes);
}

QString SymbolicLinkLoop()
{
    return QStringLiteral("it is a symbolic link that leads round in a loop");
}

// Reads the whole file at path into bytes. Anything but a regular file (a named pipe, a
// device, a directory, also behind a link) is refused before it is opened for reading,
// so that nothing blocks, and so is a file larger than kMaxFileBytes. A path that names
// nothing sets missing. The problem text, or empty.
QString ReadFileBytes(const QString &path, QByteArray &bytes, bool &missing)
{
    missing = false;
#ifdef Q_OS_UNIX
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat status;
    if (::stat(nativePath.constData(), &status) != 0) {
        if (errno == ELOOP)
            return SymbolicLinkLoop();
        // As before: whatever cannot be looked at is no file yet.
        missing = true;
        return QString();
    }
    if (!S_ISREG(status.st_mode))
        return NotRegular(status.st_mode);
    if (status.st_size > kMaxFileBytes)
        return TooLarge(status.st_size);
    // Non-blocking, should a named pipe have taken the file's place since.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    if (::fstat(fd, &status) != 0)
        return qt_error_string(errno);
    if (!S_ISREG(status.st_mode))
        return NotRegular(status.st_mode);
    if (status.st_size > kMaxFileBytes)
        return TooLarge(status.st_size);
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        missing = true;
        return QString();
    }
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    if (info.size() > kMaxFileBytes)
        return TooLarge(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
#endif
    // A byte more than the file holds tells one that grew meanwhile; only then is a buffer
    // of the largest size allowed worth its cost.
    const qint64 expectedSize = file.size();
    bytes = file.read(expectedSize + 1);
    if (bytes.size() > expectedSize && file.error() == QFileDevice::NoError)
        bytes += file.read(kMaxFileBytes + 1 - bytes.size());
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    if (bytes.size() > kMaxFileBytes)
        return TooLarge(bytes.size());
    return QString();
}

// Reads the file at path into schemes and foreign; the problem text, or empty on success.
QString ReadSchemeFile(const QString &path, SchemeList &schemes, LoadedForeignMembers &foreign,
                       bool &missing)
{
    QByteArray bytes;
    const QString readProblem = ReadFileBytes(path, bytes, missing);
    if (!readProblem.isEmpty() || missing)
        return readProblem;

    // Qt keeps the last of duplicated keys and drops the rest unseen; the scan finds them,
    // and the members this program does not read.
    ForeignMembers members;
    CDocumentScanner scanner;
    const bool scanned = scanner.Scan(bytes, members);
    if (!scanned && scanner.FoundDuplicate())
        return scanner.Problem();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return QStringLiteral("not valid JSON (%1 at offset %2)")
            .arg(parseError.errorString())
            .arg(parseError.offset);
    }
    if (!scanned)
        return scanner.Problem();
    DocumentReader reader;
    if (!reader.Read(document, schemes, foreign.attributes))
        return reader.Problem();

    foreign.document = members.document;
    foreign.schemes = members.schemes;
    foreign.schemes.resize(schemes.size());
    foreign.keyframes.resize(schemes.size());
    if (!members.keyframes.empty()) {
        const QJsonArray schemeArray = document.object().value(QLatin1String("schemes")).toArray();
        for (const auto &entry : members.keyframes) {
            const int nScheme = entry.first.first;
            const QJsonObject keyframe = schemeArray.at(nScheme)
                                             .toObject()
                                             .value(QLatin1String("keyframes"))
                                             .toArray()
                                             .at(entry.first.second)
                                             .toObject();
            const double time = keyframe.value(QLatin1String("time")).toDouble();
            foreign.keyframes[size_t(nScheme)][time] = entry.second;
        }
    }
    return QString();
}

// Appends to a byte array through a raw cursor. A save is number formatting
// and many short appends; QByteArray's checks on each append cost a tenth of it.
// It writes at most kMaxFileBytes, the most Load reads; past that it only notes the
// overflow.
class ByteWriter
{
public:
    explicit ByteWriter(QByteArray &out) : m_out(out), m_size(out.size()) {}
    ~ByteWriter() { m_out.resize(static_cast<int>(m_size)); }
    ByteWriter(const ByteWriter &) = delete;
    ByteWriter &operator=(const ByteWriter &) = delete;

    bool Overflowed() const { return m_overflowed; }

    template <int N>
    void Literal(const char (&text)[N])
    {
        if (!Ensure(N - 1))
            return;
        std::memcpy(m_pData + m_size, text, N - 1);
        m_size += N - 1;
    }
    void Bytes(const QByteArray &bytes)
    {
        if (!Ensure(bytes.size()))
            return;
        std::memcpy(m_pData + m_size, bytes.constData(), size_t(bytes.size()));
        m_size += bytes.size();
    }
    void Char(char c)
    {
        if (!Ensure(1))
            return;
        m_pData[m_size++] = c;
    }
    // The shortest text that reads back as the same double.
    void Number(double value) { Formatted<32>(value); }
    void Number(int value) { Formatted<12>(value); }
    // A JSON string that reads back as exactly text: UTF-8, with escapes for quotes,
    // backslashes, control characters, lone surrogates (which UTF-8 cannot hold) and the
    // byte order mark (Qt's parser drops one that opens a string without escapes).
    void String(const QString &text)
    {
        // Every UTF-16 unit takes a byte at least.
        if (text.size() > kMaxFileBytes - m_size) {
            m_overflowed = true;
            return;
        }
        Char('"');
        const QChar *const pEnd = text.constData() + text.size();
        for (const QChar *p = text.constData(); p < pEnd; ++p) {
            const char32_t unit = p->unicode();
            if (unit == u'"' || unit == u'\\') {
                Char('\\');
                Char(static_cast<char>(unit));
            } else if (unit < 0x20) {
                Escape(unit);
            } else if (unit < 0x80) {
                Char(static_cast<char>(unit));
            } else if (unit < 0x800) {
                Encoded({0xC0 | (unit >> 6), 0x80 | (unit & 0x3F)});
            } else if (QChar::isHighSurrogate(unit) && p + 1 < pEnd
                       && QChar::isLowSurrogate(p[1].unicode())) {
                const char32_t code =
                    QChar::surrogateToUcs4(static_cast<char16_t>(unit), p[1].unicode());
                ++p;
                Encoded({0xF0 | (code >> 18), 0x80 | ((code >> 12) & 0x3F),
                         0x80 | ((code >> 6) & 0x3F), 0x80 | (code & 0x3F)});
            } else if (QChar::isSurrogate(unit) || unit == kByteOrderMark) {
                Escape(unit);
            } else {
                Encoded({0xE0 | (unit >> 12), 0x80 | ((unit >> 6) & 0x3F), 0x80 | (unit & 0x3F)});
            }
        }
        Char('"');
    }

private:
    bool Ensure(qint64 nMore)
    {
        if (m_overflowed)
            return false;
        const qint64 needed = m_size + nMore;
        if (needed > kMaxFileBytes) {
            m_overflowed = true;
            return false;
        }
        if (needed <= m_out.size())
            return true;
        const qint64 grown = std::min(std::max(needed, qint64(m_out.size()) * 2), kMaxFileBytes);
        m_out.resize(static_cast<int>(grown));
        m_pData = m_out.data();
        return true;
    }
    void Escape(char32_t unit)
    {
        static constexpr char kHexDigits[] = "0123456789abcdef";
        const char text[] = {'\\',
                             'u',
                             kHexDigits[(unit >> 12) & 0xf],
                             kHexDigits[(unit >> 8) & 0xf],
                             kHexDigits[(unit >> 4) & 0xf],
                             kHexDigits[unit & 0xf]};
        if (!Ensure(sizeof(text)))
            return;
        std::memcpy(m_pData + m_size, text, sizeof(text));
        m_size += qint64(sizeof(text));
    }
    void Encoded(std::initializer_list<unsigned> bytes)
    {
        if (!Ensure(qint64(bytes.size())))
            return;
        for (const unsigned byte : bytes)
            m_pData[m_size++] = static_cast<char>(byte);
    }
    // kMaxLength: the longest text to_chars can give for a T.
    template <int kMaxLength, typename T>
    void Formatted(T value)
    {
        if (!Ensure(kMaxLength))
            return;
        char *pBegin = m_pData + m_size;
        const std::to_chars_result result = std::to_chars(pBegin, pBegin + kMaxLength, value);
        m_size += result.ptr - pBegin;
    }

    QByteArray &m_out;
    char *m_pData = m_out.data();
    qint64 m_size = 0;
    bool m_overflowed = false;
};

// Runs task(0), ..., task(count - 1) on up to kMaxSaveThreads threads, the calling one
// among them. A save formats about ten numbers a keyframe; spread over the cores, a large
// store costs little more than writing its file. Threads that cannot be started leave
// their share to the others.
template <typename Task>
void RunInParallel(int count, const Task &task)
{
    std::atomic<int> next{0};
    const auto work = [&next, count, &task] {
        for (int n = next++; n < count; n = next++)
            task(n);
    };
    const int threadCount =
        std::min({static_cast<int>(std::thread::hardware_concurrency()), kMaxSaveThreads, count});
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

bool WriteVector(const pelta::Vector3d &vector, const char *name, int nScheme, int nKeyframe,
                 ByteWriter &writer, QString &problem)
{
    const double components[kVectorSize] = {vector.x, vector.y, vector.z};
    writer.Char('[');
    for (int nComponent = 0; nComponent < kVectorSize; ++nComponent) {
        if (!std::isfinite(components[nComponent])) {
            problem = ComponentWhere(nScheme, nKeyframe, name, nComponent)
                      + QStringLiteral(" is not finite");
            return false;
        }
        if (nComponent > 0)
            writer.Literal(", ");
        writer.Number(components[nComponent]);
    }
    writer.Char(']');
    return true;
}

// Appends the foreign members of an object after its own ones.
void WriteForeign(const QByteArray &members, ByteWriter &writer)
{
    if (members.isEmpty())
        return;
    writer.Literal(", ");
    writer.Bytes(members);
}

// What the writer needs of one scheme.
struct SchemeToWrite
{
    QString name;
    const KeyframeMap *pData = nullptr;
    const QByteArray *pForeign = nullptr;
    const std::map<double, std::pair<QByteArray, QByteArray>> *pForeignKeyframes = nullptr;
    const AttributeMap *pAttributes = nullptr;
};

// Appends the attributes that differ from the defaults to a keyframe's object; the reason
// Load would refuse them, or empty.
QString WriteAttributes(const KeyframeAttributes &attributes, int nScheme, int nKeyframe,
                        ByteWriter &writer)
{
    const QString problem = AttributesProblem(attributes);
    if (!problem.isEmpty())
        return KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(": ") + problem;
    const KeyframeAttributes defaults;
    if (attributes.fieldOfView != defaults.fieldOfView) {
        writer.Literal(", \"fieldOfView\": ");
        writer.Number(attributes.fieldOfView);
    }
    if (attributes.interpolation != defaults.interpolation) {
        writer.Literal(", \"interpolation\": \"");
        writer.Bytes(QByteArray(InterpolationName(attributes.interpolation)));
        writer.Char('"');
    }
    if (attributes.easeIn != defaults.easeIn) {
        writer.Literal(", \"easeIn\": ");
        writer.Number(attributes.easeIn);
    }
    if (attributes.easeOut != defaults.easeOut) {
        writer.Literal(", \"easeOut\": ");
        writer.Number(attributes.easeOut);
    }
    return QString();
}

// Appends one scheme's object to out; the reason Load would refuse its keyframes, or
// empty. Touches nothing shared, so that schemes can be written on several threads.
// A scheme too large for a file leaves out overflowed.
QString WriteScheme(const SchemeToWrite &scheme, int nScheme, QByteArray &out, bool &overflowed)
{
    const KeyframeMap &data = *scheme.pData;
    out.reserve(static_cast<int>(
        std::min<qint64>(qint64(data.size() + 1) * kKeyframeBytesEstimate + 256, 1 << 28)));
    ByteWriter writer(out);
    if (nScheme > 0)
        writer.Char(',');
    writer.Literal("\n        {\n            \"name\": ");
    writer.String(scheme.name);
    writer.Literal(",\n            \"keyframes\": [");
    QString problem;
    int nKeyframe = 0;
    auto itForeign = scheme.pForeignKeyframes->begin();
    auto itAttributes = scheme.pAttributes->begin();
    for (const auto &keyframe : data) {
        const double time = keyframe.first;
        if (!std::isfinite(time))
            return KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".time is not finite");
        if (time < 0.0)
            return KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".time is negative");
        if (nKeyframe > 0)
            writer.Char(',');
        writer.Literal("\n                { \"time\": ");
        writer.Number(time);
        writer.Literal(", \"camera\": { \"eye\": ");
        if (!WriteVector(keyframe.second.eye, "eye", nScheme, nKeyframe, writer, problem))
            return problem;
        writer.Literal(", \"target\": ");
        if (!WriteVector(keyframe.second.target, "target", nScheme, nKeyframe, writer, problem))
            return problem;
        writer.Literal(", \"up\": ");
        if (!WriteVector(keyframe.second.up, "up", nScheme, nKeyframe, writer, problem))
            return problem;
        // Both maps are ordered by time.
        while (itForeign != scheme.pForeignKeyframes->end() && itForeign->first < time)
            ++itForeign;
        const bool hasForeign =
            itForeign != scheme.pForeignKeyframes->end() && itForeign->first == time;
        if (hasForeign)
            WriteForeign(itForeign->second.second, writer);
        writer.Literal(" }");
        while (itAttributes != scheme.pAttributes->end() && itAttributes->first < time)
            ++itAttributes;
        if (itAttributes != scheme.pAttributes->end() && itAttributes->first == time) {
            problem = WriteAttributes(itAttributes->second, nScheme, nKeyframe, writer);
            if (!problem.isEmpty())
                return problem;
        }
        if (hasForeign)
            WriteForeign(itForeign->second.first, writer);
        writer.Literal(" }");
        ++nKeyframe;
        if (writer.Overflowed())
            break;
    }
    if (nKeyframe > 0)
        writer.Literal("\n            ");
    writer.Char(']');
    WriteForeign(*scheme.pForeign, writer);
    writer.Literal("\n        }");
    overflowed = writer.Overflowed();
    return QString();
}

// Writes schemes as the document Load reads, one keyframe a line, in parts that make
// the file when written one after the other. It refuses what Load would refuse, so that
// a save never produces a file that cannot be loaded again, and names the first such
// value in document order.
class DocumentWriter
{
public:
    bool Write(const std::vector<SchemeToWrite> &schemes, const QByteArray &foreign,
               std::vector<QByteArray> &parts);
    QString Problem() const { return m_problem; }

private:
    bool Fail(const QString &problem)
    {
        m_problem = problem;
        return false;
    }

    QString m_problem;
};

bool DocumentWriter::Write(const std::vector<SchemeToWrite> &schemes, const QByteArray &foreign,
                           std::vector<QByteArray> &parts)
{
    const int schemeCount = static_cast<int>(schemes.size());
    std::vector<QString> nameProblems(schemes.size());
    QHash<QString, int> schemeIndexByName;
    size_t keyframeCount = 0;
    for (int nScheme = 0; nScheme < schemeCount; ++nScheme) {
        const SchemeToWrite &scheme = schemes[static_cast<size_t>(nScheme)];
        keyframeCount += scheme.pData->size();
        const QString &name = scheme.name;
        QString &problem = nameProblems[static_cast<size_t>(nScheme)];
        const auto earlier = schemeIndexByName.constFind(name);
        if (name.isEmpty()) {
            problem = SchemeWhere(nScheme) + QStringLiteral(".name is empty");
        } else if (earlier != schemeIndexByName.constEnd()) {
            problem = QStringLiteral("%1.name \"%2\" is also the name of %3")
                          .arg(SchemeWhere(nScheme), name, SchemeWhere(earlier.value()));
        } else {
            schemeIndexByName.insert(name, nScheme);
        }
    }

    // The head, one part per scheme, the tail.
    parts.assign(schemes.size() + 2, QByteArray());
    {
        ByteWriter writer(parts.front());
        writer.Literal("{\n    \"format\": ");
        writer.String(QLatin1String(kFormatName));
        writer.Literal(",\n    \"version\": ");
        writer.Number(kFormatVersion);
        writer.Literal(",\n    \"schemes\": [");
    }
    std::vector<QString> keyframeProblems(schemes.size());
    std::vector<char> overflowed(schemes.size(), false);
    const auto writeScheme = [&](int nScheme) {
        const size_t n = static_cast<size_t>(nScheme);
        bool schemeOverflowed = false;
        keyframeProblems[n] = WriteScheme(schemes[n], nScheme, parts[n + 1], schemeOverflowed);
        overflowed[n] = schemeOverflowed;
    };
    if (keyframeCount >= kParallelSaveKeyframes) {
        RunInParallel(schemeCount, writeScheme);
    } else {
        for (int nScheme = 0; nScheme < schemeCount; ++nScheme)
            writeScheme(nScheme);
    }
    bool tailOverflowed = false;
    {
        ByteWriter writer(parts.back());
        if (!schemes.empty())
            writer.Literal("\n    ");
        writer.Char(']');
        if (!foreign.isEmpty()) {
            writer.Literal(",\n    ");
            writer.Bytes(foreign);
        }
        writer.Literal("\n}\n");
        tailOverflowed = writer.Overflowed();
    }
    qint64 size = parts.front().size();
    const auto tooLarge = [](const QString &where) {
        return QStringLiteral("%1 makes the document larger than the %2 bytes (256 MiB) a scheme "
                              "file may hold")
            .arg(where)
            .arg(kMaxFileBytes);
    };
    for (size_t n = 0; n < schemes.size(); ++n) {
        if (!nameProblems[n].isEmpty())
            return Fail(nameProblems[n]);
        if (!keyframeProblems[n].isEmpty())
            return Fail(keyframeProblems[n]);
        size += parts[n + 1].size();
        if (overflowed[n] || size > kMaxFileBytes)
            return Fail(tooLarge(SchemeWhere(int(n))));
    }
    if (tailOverflowed || size + parts.back().size() > kMaxFileBytes)
        return Fail(tooLarge(QStringLiteral("what follows the schemes")));
    return true;
}

// QSaveFile takes a short write (a full disk, a file size limit) for success and
// would commit a truncated file; writing on until Qt reports the reason avoids that.
// The file is opened unbuffered: a buffered tail is written by the commit's flush,
// whose failure QSaveFile ignores, so a small document would be committed cut short.
bool WriteAll(QSaveFile &file, const std::vector<QByteArray> &parts)
{
    for (const QByteArray &bytes : parts) {
        qint64 written = 0;
        while (written < bytes.size()) {
            const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
            if (n <= 0)
                return false;
            written += n;
        }
    }
    return true;
}

// Why a save cannot replace what is at path, or empty: a path that is no regular file or
// a loop of links, a file or a folder the process may not write.
QString SaveTargetProblem(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat status;
    if (::stat(nativePath.constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return NotRegular(status.st_mode);
        // With the effective ids, as the kernel checks the writes (root may lack the right).
        if (::faccessat(AT_FDCWD, nativePath.constData(), W_OK, AT_EACCESS) != 0)
            return QStringLiteral("the file is read-only (%1)").arg(qt_error_string(errno));
    } else if (errno == ELOOP) {
        return SymbolicLinkLoop();
    }
    // The new file is written beside the one it replaces (through a link, beside its target).
    const QString folder =
        QFileInfo(QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path)
            .absolutePath();
    const QByteArray nativeFolder = QFile::encodeName(folder);
    if (::stat(nativeFolder.constData(), &status) == 0
        && ::faccessat(AT_FDCWD, nativeFolder.constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        return QStringLiteral("the folder \"%1\" is read-only (%2)")
            .arg(folder, qt_error_string(errno));
    }
#else
    Q_UNUSED(path)
#endif
    return QString();
}

// The first of "<file>.unreadable", "<file>.unreadable.1", ... that is free.
QString FreeBackupPath(const QString &path)
{
    const QString base = path + QLatin1String(kBackupSuffix);
    QString candidate = base;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('.') + QString::number(n);
    return candidate;
}

} // namespace

CRoamSchemeManager::CRoamSchemeManager() = default;

CRoamSchemeManager::~CRoamSchemeManager()
{
    if (g_pInstance == this)
        g_pInstance = nullptr;
    // Schemes shared with callers outlive the store; they must not report to it.
    for (const auto &pScheme : m_schemes)
        pScheme->m_pStore = nullptr;
}

CRoamSchemeManager *CRoamSchemeManager::GetInstance()
{
    return g_pInstance;
}

void CRoamSchemeManager::SetInstance(CRoamSchemeManager *pManager)
{
    g_pInstance = pManager;
}

void CRoamSchemeManager::SetFilePath(const QString &path)
{
    m_filePath = path;
}

QString CRoamSchemeManager::GetFilePath() const
{
    return m_filePath;
}

class CRoamSchemeManager::DeferredNotification
{
public:
    explicit DeferredNotification(CRoamSchemeManager &store) : m_store(store)
    {
        ++m_store.m_notificationsHeld;
    }
    ~DeferredNotification()
    {
        if (--m_store.m_notificationsHeld == 0 && m_store.m_changedWhileHeld) {
            m_store.m_changedWhileHeld = false;
            m_store.NotifyListeners();
        }
    }
    DeferredNotification(const DeferredNotification &) = delete;
    DeferredNotification &operator=(const DeferredNotification &) = delete;

private:
    CRoamSchemeManager &m_store;
};

bool CRoamSchemeManager::Load()
{
    m_lastFailureReason.clear();
    if (m_filePath.isEmpty()) {
        m_savedRevision = m_revision;
        return true;
    }
    const DeferredNotification deferred(*this);

    SchemeList schemes;
    LoadedForeignMembers foreign;
    bool missing = false;
    const QString problem = ReadSchemeFile(m_filePath, schemes, foreign, missing);
    if (missing) {
        Replace({});
        m_foreignMembers.clear();
        m_savedRevision = m_revision;
        return true;
    }
    if (!problem.isEmpty()) {
        Replace({});
        m_foreignMembers.clear();
        m_unreadableFilePath = m_filePath;
        m_lastFailureReason = problem;
        PELTA_DEBUG_WARN(QStringLiteral("Cannot load roam schemes from \"%1\": %2")
                             .arg(m_filePath, problem)
                             .toStdWString());
        return false;
    }
    for (size_t n = 0; n < schemes.size(); ++n) {
        schemes[n]->m_foreignMembers = foreign.schemes[n];
        schemes[n]->m_foreignKeyframeMembers = std::move(foreign.keyframes[n]);
        schemes[n]->m_attributes = std::move(foreign.attributes[n]);
    }
    m_foreignMembers = foreign.document;
    Replace(std::move(schemes));
    m_savedRevision = m_revision;
    if (m_unreadableFilePath == m_filePath)
        m_unreadableFilePath.clear();
    return true;
}

bool CRoamSchemeManager::Save() const
{
    m_lastFailureReason.clear();
    const auto fail = [this](const QString &reason) {
        m_lastFailureReason = reason;
        PELTA_DEBUG_WARN(QStringLiteral("Cannot save roam schemes to \"%1\": %2")
                             .arg(m_filePath, reason)
                             .toStdWString());
        return false;
    };
    if (m_filePath.isEmpty()) {
        m_lastFailureReason = QStringLiteral("no file path is set");
        PELTA_DEBUG_WARN(L"Cannot save roam schemes: no file path is set");
        return false;
    }

    std::vector<SchemeToWrite> schemes;
    schemes.reserve(m_schemes.size());
    for (const auto &pScheme : m_schemes) {
        schemes.push_back({pScheme->m_name, &pScheme->m_data, &pScheme->m_foreignMembers,
                           &pScheme->m_foreignKeyframeMembers, &pScheme->m_attributes});
    }
    std::vector<QByteArray> parts;
    DocumentWriter writer;
    if (!writer.Write(schemes, m_foreignMembers, parts))
        return fail(writer.Problem());

    const QString targetProblem = SaveTargetProblem(m_filePath);
    if (!targetProblem.isEmpty())
        return fail(targetProblem);

    // A file that failed to load may hold schemes worth recovering by hand.
    if (!m_unreadableFilePath.isEmpty() && m_unreadableFilePath == m_filePath
        && QFileInfo::exists(m_filePath)) {
        const QString backupPath = FreeBackupPath(m_filePath);
        QFile original(m_filePath);
        if (!original.copy(backupPath)) {
            return fail(QStringLiteral("it could not be loaded and keeping a copy as \"%1\" "
                                       "failed: %2")
                            .arg(backupPath, original.errorString()));
        }
        PELTA_DEBUG_WARN(QStringLiteral("Kept \"%1\", which could not be loaded, as \"%2\"")
                             .arg(m_filePath, backupPath)
                             .toStdWString());
        m_unreadableFilePath.clear();
    }

    QSaveFile file(m_filePath);
    QString error;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !WriteAll(file, parts))
        error = file.errorString();
    else if (!file.commit())
        error = file.errorString();
    // An uncommitted QSaveFile drops its temporary file; the old file stays as it was.
    if (!error.isEmpty())
        return fail(error);
    m_savedRevision = m_revision;
    return true;
}

int CRoamSchemeManager::Items(std::vector<std::shared_ptr<CRoamScheme>> &schemes) const
{
    schemes.insert(schemes.end(), m_schemes.begin(), m_schemes.end());
    return static_cast<int>(m_schemes.size());
}

std::shared_ptr<CRoamScheme> CRoamSchemeManager::Create(const QString &name)
{
    QString newName = name;
    for (int n = 1; newName.isEmpty(); ++n) {
        const QString candidate = DefaultSchemeName(n);
        if (CheckName(candidate))
            newName = candidate;
    }
    if (!CheckName(newName))
        return nullptr;
    auto pScheme = std::make_shared<CRoamScheme>(newName);
    pScheme->m_pStore = this;
    m_schemes.push_back(pScheme);
    NoteChange();
    return pScheme;
}

bool CRoamSchemeManager::CheckName(const QString &name) const
{
    return !Find(name);
}

std::shared_ptr<CRoamScheme> CRoamSchemeManager::Item(const QString &name)
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : m_schemes[static_cast<size_t>(index)];
}

void CRoamSchemeManager::Remove(const QString &name)
{
    const auto removed =
        std::stable_partition(m_schemes.begin(), m_schemes.end(),
                              [&name](const auto &pScheme) { return pScheme->m_name != name; });
    if (removed == m_schemes.end())
        return;
    for (auto it = removed; it != m_schemes.end(); ++it)
        (*it)->m_pStore = nullptr;
    m_schemes.erase(removed, m_schemes.end());
    NoteChange();
}

bool CRoamSchemeManager::SetKeyframe(const QString &schemeName, double time,
                                     const CameraPositionParam &camera)
{
    CRoamScheme *const pScheme = Find(schemeName);
    QString problem;
    if (!pScheme)
        problem = QLatin1String(kNoSuchScheme);
    else if (const char *pTimeProblem = TimeProblem(time))
        problem = QStringLiteral("the time ") + QLatin1String(pTimeProblem);
    if (!problem.isEmpty()) {
        PELTA_DEBUG_WARN(QStringLiteral("Cannot set the keyframe at %1 s of roam scheme \"%2\": %3")
                             .arg(NumberText(time), schemeName, problem)
                             .toStdWString());
        return false;
    }
    pScheme->SetKeyframe(time, camera);
    return true;
}

bool CRoamSchemeManager::RemoveKeyframe(const QString &schemeName, double time)
{
    CRoamScheme *const pScheme = Find(schemeName);
    const auto it = pScheme ? FindKeyframe(pScheme->m_data, time) : KeyframeMap::iterator();
    const char *pProblem = nullptr;
    if (!pScheme)
        pProblem = kNoSuchScheme;
    else if (it == pScheme->m_data.end())
        pProblem = kNoKeyframeThere;
    if (pProblem) {
        PELTA_DEBUG_WARN(
            QStringLiteral("Cannot remove the keyframe at %1 s of roam scheme \"%2\": %3")
                .arg(NumberText(time), schemeName, QLatin1String(pProblem))
                .toStdWString());
        return false;
    }
    pScheme->EraseKeyframe(it->first);
    pScheme->NoteChange();
    return true;
}

bool CRoamSchemeManager::MoveKeyframe(const QString &schemeName, double fromTime, double toTime)
{
    CRoamScheme *const pScheme = Find(schemeName);
    const auto it = pScheme ? FindKeyframe(pScheme->m_data, fromTime) : KeyframeMap::iterator();
    QString problem;
    if (!pScheme)
        problem = QLatin1String(kNoSuchScheme);
    else if (it == pScheme->m_data.end())
        problem = QLatin1String(kNoKeyframeThere);
    else if (const char *pTimeProblem = TimeProblem(toTime))
        problem = QStringLiteral("the new time ") + QLatin1String(pTimeProblem);
    else if (toTime != fromTime && pScheme->m_data.count(toTime) > 0)
        problem = QStringLiteral("the scheme already has a keyframe at the new time");
    if (!problem.isEmpty()) {
        PELTA_DEBUG_WARN(
            QStringLiteral("Cannot move the keyframe at %1 s of roam scheme \"%2\" to %3 s: %4")
                .arg(NumberText(fromTime), schemeName, NumberText(toTime), problem)
                .toStdWString());
        return false;
    }
    if (toTime == fromTime)
        return true;
    pScheme->MoveKeyframe(fromTime, toTime);
    pScheme->NoteChange();
    return true;
}

bool CRoamSchemeManager::SetKeyframes(const QString &schemeName, const KeyframeMap &keyframes)
{
    CRoamScheme *const pScheme = Find(schemeName);
    QString problem;
    if (!pScheme) {
        problem = QLatin1String(kNoSuchScheme);
    } else {
        for (const auto &keyframe : keyframes) {
            if (const char *pTimeProblem = TimeProblem(keyframe.first)) {
                problem = QStringLiteral("the time %1 %2")
                              .arg(NumberText(keyframe.first), QLatin1String(pTimeProblem));
                break;
            }
        }
    }
    if (!problem.isEmpty()) {
        PELTA_DEBUG_WARN(QStringLiteral("Cannot set the keyframes of roam scheme \"%1\": %2")
                             .arg(schemeName, problem)
                             .toStdWString());
        return false;
    }
    pScheme->SetSchemeData(keyframes);
    return true;
}

bool CRoamSchemeManager::SetKeyframeAttributes(const QString &schemeName, double time,
                                               const KeyframeAttributes &attributes)
{
    CRoamScheme *const pScheme = Find(schemeName);
    QString problem;
    if (!pScheme)
        problem = QLatin1String(kNoSuchScheme);
    else if (FindKeyframe(pScheme->m_data, time) == pScheme->m_data.end())
        problem = QLatin1String(kNoKeyframeThere);
    else
        problem = AttributesProblem(attributes);
    if (!problem.isEmpty()) {
        PELTA_DEBUG_WARN(
            QStringLiteral("Cannot set the attributes of the keyframe at %1 s of roam scheme "
                           "\"%2\": %3")
                .arg(NumberText(time), schemeName, problem)
                .toStdWString());
        return false;
    }
    if (pScheme->GetKeyframeAttributes(time) == attributes)
        return true;
    pScheme->PutKeyframeAttributes(time, attributes);
    pScheme->NoteChange();
    return true;
}

bool CRoamSchemeManager::SetKeyframeRecord(const QString &schemeName, double time,
                                           const KeyframeRecord &record)
{
    CRoamScheme *const pScheme = Find(schemeName);
    QString problem;
    if (!pScheme)
        problem = QLatin1String(kNoSuchScheme);
    else if (const char *pTimeProblem = TimeProblem(time))
        problem = QStringLiteral("the time ") + QLatin1String(pTimeProblem);
    else
        problem = AttributesProblem(record.GetAttributes());
    if (!problem.isEmpty()) {
        PELTA_DEBUG_WARN(QStringLiteral("Cannot set the keyframe at %1 s of roam scheme \"%2\": %3")
                             .arg(NumberText(time), schemeName, problem)
                             .toStdWString());
        return false;
    }
    pScheme->PutKeyframeRecord(time, record);
    pScheme->NoteChange();
    return true;
}

bool CRoamSchemeManager::SetKeyframeRecords(const QString &schemeName,
                                            const std::map<double, KeyframeRecord> &records)
{
    CRoamScheme *const pScheme = Find(schemeName);
    QString problem;
    if (!pScheme) {
        problem = QLatin1String(kNoSuchScheme);
    } else {
        for (const auto &record : records) {
            if (const char *pTimeProblem = TimeProblem(record.first)) {
                problem = QStringLiteral("the time %1 %2")
                              .arg(NumberText(record.first), QLatin1String(pTimeProblem));
                break;
            }
            const QString attributesProblem = AttributesProblem(record.second.GetAttributes());
            if (!attributesProblem.isEmpty()) {
                problem =
                    QStringLiteral("at %1 s %2").arg(NumberText(record.first), attributesProblem);
                break;
            }
        }
    }
    if (!problem.isEmpty()) {
        PELTA_DEBUG_WARN(QStringLiteral("Cannot set the keyframes of roam scheme \"%1\": %2")
                             .arg(schemeName, problem)
                             .toStdWString());
        return false;
    }
    pScheme->PutKeyframeRecords(records);
    pScheme->NoteChange();
    return true;
}

bool CRoamSchemeManager::Insert(int index, const std::shared_ptr<CRoamScheme> &scheme)
{
    if (!scheme) {
        PELTA_DEBUG_WARN(L"Cannot insert a roam scheme: the scheme is null");
        return false;
    }
    const int count = static_cast<int>(m_schemes.size());
    QString problem;
    if (scheme->m_pStore == this)
        problem = QStringLiteral("the store already holds it");
    else if (scheme->m_pStore)
        problem = QStringLiteral("another store holds it");
    else if (scheme->GetName().isEmpty())
        problem = QStringLiteral("its name is empty");
    else if (Find(scheme->GetName()))
        problem = QStringLiteral("another scheme has this name");
    else if (index < 0 || index > count)
        problem = QStringLiteral("the position is outside 0 to %1").arg(count);
    if (!problem.isEmpty()) {
        PELTA_DEBUG_WARN(QStringLiteral("Cannot insert roam scheme \"%1\" at position %2: %3")
                             .arg(scheme->GetName())
                             .arg(index)
                             .arg(problem)
                             .toStdWString());
        return false;
    }
    m_schemes.insert(m_schemes.begin() + index, scheme);
    scheme->m_pStore = this;
    NoteChange();
    return true;
}

int CRoamSchemeManager::IndexOf(const QString &name) const
{
    // The name itself, not a copy: a copy costs a reference count on every scheme passed.
    const auto it = std::find_if(m_schemes.begin(), m_schemes.end(),
                                 [&name](const auto &pScheme) { return pScheme->m_name == name; });
    return it == m_schemes.end() ? -1 : static_cast<int>(it - m_schemes.begin());
}

void CRoamSchemeManager::Clear()
{
    Replace({});
}

quint64 CRoamSchemeManager::GetRevision() const
{
    return m_revision;
}

bool CRoamSchemeManager::IsModified() const
{
    return m_revision != m_savedRevision;
}

QString CRoamSchemeManager::GetLastFailureReason() const
{
    return m_lastFailureReason;
}

std::shared_ptr<CRoamSchemeManager::ChangeListener> CRoamSchemeManager::AddChangeListener(
    ChangeListener listener)
{
    auto pListener = std::make_shared<ChangeListener>(std::move(listener));
    m_listeners.push_back(pListener);
    return pListener;
}

void CRoamSchemeManager::NoteChange()
{
    ++m_revision;
    if (m_listeners.empty())
        return;
    if (m_notificationsHeld > 0)
        m_changedWhileHeld = true;
    else
        NotifyListeners();
}

void CRoamSchemeManager::NotifyListeners()
{
    // Locked first: a listener may drop its own handle or another's, or add one, meanwhile.
    std::vector<std::shared_ptr<ChangeListener>> listeners;
    listeners.reserve(m_listeners.size());
    for (const auto &pWeak : m_listeners) {
        if (auto pListener = pWeak.lock())
            listeners.push_back(std::move(pListener));
    }
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [](const auto &pWeak) { return pWeak.expired(); }),
                      m_listeners.end());
    for (const auto &pListener : listeners) {
        // Dropped by an earlier listener of this round: it hears no more.
        if (pListener.use_count() > 1 && *pListener)
            (*pListener)();
    }
}

CRoamScheme *CRoamSchemeManager::Find(const QString &name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : m_schemes[static_cast<size_t>(index)].get();
}

void CRoamSchemeManager::Replace(SchemeList schemes)
{
    if (m_schemes.empty() && schemes.empty())
        return;
    for (const auto &pScheme : m_schemes)
        pScheme->m_pStore = nullptr;
    for (const auto &pScheme : schemes)
        pScheme->m_pStore = this;
    m_schemes.swap(schemes);
    NoteChange();
}

} // namespace quilo

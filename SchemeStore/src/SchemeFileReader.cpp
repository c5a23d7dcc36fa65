// SPDX-License-Identifier: BSD-3-Clause
#include "SchemeFileReader.h"

#include "DocumentScanner.h"
#include "QuiloRoam/RoamScheme.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cmath>

namespace quilo {

namespace {

using SchemeList = std::vector<std::shared_ptr<CRoamScheme>>;

// From this many keyframes in one scheme its keyframes are read on several threads, in
// chunks of half as many.
constexpr int kParallelReadKeyframes = 8192;
// Passed to RunInParallel as the thread limit. Chunks hold at most 4096 keyframes, so a scheme has
// a fourth chunk to hand out only from 12289 keyframes on.
constexpr int kMaxReadThreads = 4;

// Why value does not have type ("is missing", "is not a number"...), or null when it has.
const char *TypeMismatch(const QJsonValue &value, QJsonValue::Type type)
{
    // The types must match exactly. A JSON null is a present value of type Null, so a null where a
    // number is expected gives "is not a number", not "is missing".
    if (value.type() == type)
        return nullptr;
    if (value.isUndefined())
        return "is missing";
    // The switch is on the expected type, not on the one found, so the text tells the user what
    // should stand there.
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

// Joins a place and a reason into a sentence: "schemes" and "is missing" give "schemes is
// missing".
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
    // Meaningful only after Read has returned false; it then holds the first problem met in
    // document order.
    QString Problem() const { return m_problem; }

private:
    // Appends to schemes only after the whole scheme has been accepted, so a refused scheme leaves
    // no entry of its own.
    bool ReadScheme(const QJsonValue &value, int nScheme, SchemeList &schemes,
                    AttributeMap &attributes);
    // ParseKeyframe plus storing: puts the values into data and attributes under the keyframe's
    // time and refuses a time already taken.
    bool ReadKeyframe(const QJsonArray &keyframes, int nScheme, int nKeyframe, KeyframeMap &data,
                      AttributeMap &attributes);
    // The values of one keyframe, without putting them anywhere.
    bool ParseKeyframe(const QJsonArray &keyframes, int nScheme, int nKeyframe, double &time,
                       CameraPositionParam &param, KeyframeAttributes &attributes);
    // Reads a long keyframe list on several threads; false, with data and attributes empty,
    // when any keyframe is refused: the one-thread read then names the first problem.
    static bool ReadKeyframesInParallel(const QJsonArray &keyframes, int nScheme, KeyframeMap &data,
                                        AttributeMap &attributes);
    // Leaves the default in each attribute the keyframe does not mention, so the caller must pass
    // a default-constructed object.
    bool ReadAttributes(const QJsonObject &keyframe, int nScheme, int nKeyframe,
                        KeyframeAttributes &attributes);
    // An absent key counts as success and leaves amount as it was.
    bool ReadEase(const QJsonObject &keyframe, const char *key, int nScheme, int nKeyframe,
                  double &amount);
    bool ReadVector(const QJsonObject &camera, const char *name, int nScheme, int nKeyframe,
                    pelta::Vector3d &vector);
    // Returns false in all cases, so that a check can record its problem and leave the method in
    // one statement.
    bool Fail(const QString &problem)
    {
        m_problem = problem;
        return false;
    }

    // Maps each accepted name to its scheme's index, to refuse duplicates and name the earlier
    // scheme. Nothing clears it, so one reader serves one document: a second Read would find the
    // first document's names taken.
    QHash<QString, int> m_schemeIndexByName;
    QString m_problem;
};

// Checks format, then version, then schemes. A file of another kind or from a newer program is
// thus reported as such, before its contents can cause a more confusing complaint. On failure
// schemes may already hold the ones accepted before the problem.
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
    // Written as a negated comparison so that NaN fails too. 0 and -1 fail the first test, 1.5 the
    // second because its floor is 1; 1 and 2 pass both.
    if (!(versionNumber >= 1.0) || versionNumber != std::floor(versionNumber))
        return Fail(
            QStringLiteral("version %1 is not a version number").arg(NumberText(versionNumber)));
    // Older versions are let through and read by the same code as the current one, so a format
    // change must keep the members read here valid or branch on the version.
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
    // All slots exist before the loop, one per scheme, so the reference handed to ReadScheme stays
    // valid and a scheme without special attributes still has its empty map. Earlier contents are
    // dropped.
    attributes.assign(static_cast<size_t>(schemeArray.size()), AttributeMap());
    // The index doubles as the scheme's place in messages and in attributes; going on after a
    // failure would shift schemes against both.
    for (int nScheme = 0; nScheme < schemeArray.size(); ++nScheme) {
        if (!ReadScheme(schemeArray.at(nScheme), nScheme, schemes,
                        attributes[static_cast<size_t>(nScheme)]))
            return false;
    }
    return true;
}

// Validates the name, then reads the keyframes into a local map, and only then builds the scheme.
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
    // The comparison is exact, so names that differ only in case or in spaces are different
    // schemes.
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
    // Short lists go straight to the loop below. A long list gets there only when the parallel
    // read returned false, and then starts again from keyframe 0. That works only because the
    // parallel read leaves data and attributes empty; leftovers would make valid keyframes look
    // like duplicates.
    if (keyframes.size() < kParallelReadKeyframes
        || !ReadKeyframesInParallel(keyframes, nScheme, data, attributes)) {
        for (int nKeyframe = 0; nKeyframe < keyframes.size(); ++nKeyframe) {
            if (!ReadKeyframe(keyframes, nScheme, nKeyframe, data, attributes))
                return false;
        }
    }

    auto pScheme = std::make_shared<CRoamScheme>(name);
    pScheme->SetSchemeData(std::move(data));
    // Since a refused scheme ends the whole read, this scheme lands at index nScheme, the same
    // index its attributes have.
    schemes.push_back(std::move(pScheme));
    return true;
}

// Works in two steps: the threads only parse, each into its own slots of parsed, then one thread
// fills the maps in document order. The maps are never touched concurrently and need no lock.
bool DocumentReader::ReadKeyframesInParallel(const QJsonArray &keyframes, int nScheme,
                                             KeyframeMap &data, AttributeMap &attributes)
{
    // One keyframe's values, held until the merge.
    struct Parsed
    {
        double time = 0.0;
        CameraPositionParam camera;
        KeyframeAttributes attributes;
    };
    const int count = keyframes.size();
    // Sized in full before the threads start: each index belongs to one chunk, so no two threads
    // write the same element, and the vector must not grow while they run.
    std::vector<Parsed> parsed(static_cast<size_t>(count));
    // Both divisions round up. For 10000 keyframes, (10000 + 4095) / 4096 gives 3 chunks and
    // (10000 + 2) / 3 gives 3334 keyframes in each; the last one covers 6668 to 9999, cut short by
    // the min below.
    const int chunkCount = (count + kParallelReadKeyframes / 2 - 1) / (kParallelReadKeyframes / 2);
    const int chunkSize = (count + chunkCount - 1) / chunkCount;
    // Tells the other chunks to stop early. It carries no message, because the chunk that fails
    // first in time need not hold the first problem in the document.
    std::atomic<bool> refused{false};
    // Only const reads of the document, which Qt's shared data allows from several threads.
    RunInParallel(chunkCount, kMaxReadThreads, [&](int nChunk) {
        // A reader for each chunk, since a refused keyframe writes m_problem, which threads must
        // not share. Its text is dropped with it.
        DocumentReader reader;
        const int end = std::min(count, (nChunk + 1) * chunkSize);
        for (int n = nChunk * chunkSize; n < end && !refused; ++n) {
            Parsed &keyframe = parsed[static_cast<size_t>(n)];
            if (!reader.ParseKeyframe(keyframes, nScheme, n, keyframe.time, keyframe.camera,
                                      keyframe.attributes)) {
                refused = true;
            }
        }
    });
    // Nothing has been put into data or attributes yet, so there is nothing to clear here.
    if (refused)
        return false;
    for (const Parsed &keyframe : parsed) {
        const size_t sizeBefore = data.size();
        data.emplace_hint(data.end(), keyframe.time, keyframe.camera);
        // An unchanged size means the time was already in the map. The entries merged so far are
        // removed, so that the one-thread read can start over and name both keyframes.
        if (data.size() == sizeBefore) {
            data.clear();
            attributes.clear();
            return false;
        }
        if (keyframe.attributes != KeyframeAttributes())
            attributes.emplace_hint(attributes.end(), keyframe.time, keyframe.attributes);
    }
    return true;
}

// The one-thread path, and the one that produces the messages for keyframes, also for long lists.
bool DocumentReader::ReadKeyframe(const QJsonArray &keyframes, int nScheme, int nKeyframe,
                                  KeyframeMap &data, AttributeMap &attributes)
{
    double time = 0.0;
    CameraPositionParam param;
    KeyframeAttributes keyframeAttributes;
    if (!ParseKeyframe(keyframes, nScheme, nKeyframe, time, param, keyframeAttributes))
        return false;

    // Saved documents list times in ascending order, so the end is the usual place.
    const size_t sizeBefore = data.size();
    // The end is only a hint: times out of order are still sorted correctly, just with a slower
    // insertion.
    data.emplace_hint(data.end(), time, param);
    if (data.size() == sizeBefore) {
        int nEarlier = 0;
        // Finds the first keyframe with this time for the message. The walk needs no bound: the
        // map holds an equal time, which came from an earlier keyframe of this same array. It runs
        // once at most, as the read then fails.
        while (keyframes.at(nEarlier).toObject().value(QLatin1String("time")).toDouble() != time)
            ++nEarlier;
        return Fail(QStringLiteral("%1.time %2 is also the time of %3")
                        .arg(KeyframeWhere(nScheme, nKeyframe), NumberText(time),
                             KeyframeWhere(nScheme, nEarlier)));
    }
    // The map stays sparse: a time without an entry means default attributes. Explicitly written
    // defaults are therefore not kept, and a save leaves them out.
    if (keyframeAttributes != KeyframeAttributes())
        attributes.emplace_hint(attributes.end(), time, keyframeAttributes);
    return true;
}

// Writes only to its output arguments and, on failure, to m_problem; this lets each thread call it
// on a reader of its own. The outputs may be half filled when it returns false.
bool DocumentReader::ParseKeyframe(const QJsonArray &keyframes, int nScheme, int nKeyframe,
                                   double &time, CameraPositionParam &param,
                                   KeyframeAttributes &keyframeAttributes)
{
    const QJsonValue value = keyframes.at(nKeyframe);
    if (const char *pReason = TypeMismatch(value, QJsonValue::Object))
        return Fail(WithReason(KeyframeWhere(nScheme, nKeyframe), pReason));
    const QJsonObject object = value.toObject();

    const QJsonValue timeValue = object.value(QLatin1String("time"));
    if (const char *pReason = TypeMismatch(timeValue, QJsonValue::Double))
        return Fail(
            WithReason(KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".time"), pReason));
    time = timeValue.toDouble();
    // Qt's parser already refuses numbers that overflow; this guards the rest.
    if (!std::isfinite(time))
        return Fail(KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".time is not finite"));
    // The finite check comes first because NaN would pass this comparison and, as a map key, break
    // the ordering by time. Zero is allowed.
    if (time < 0.0)
        return Fail(KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".time is negative"));

    const QJsonValue cameraValue = object.value(QLatin1String("camera"));
    if (const char *pReason = TypeMismatch(cameraValue, QJsonValue::Object))
        return Fail(
            WithReason(KeyframeWhere(nScheme, nKeyframe) + QStringLiteral(".camera"), pReason));
    const QJsonObject camera = cameraValue.toObject();
    // Stops at the first vector refused, so a keyframe with several bad vectors is reported by
    // eye, then target, then up.
    if (!ReadVector(camera, "eye", nScheme, nKeyframe, param.eye)
        || !ReadVector(camera, "target", nScheme, nKeyframe, param.target)
        || !ReadVector(camera, "up", nScheme, nKeyframe, param.up)) {
        return false;
    }
    // With "time" and "camera" its only members (the scan refused keys given twice), a keyframe
    // has no attributes to look up: most keyframes, and a tenth of a large Load.
    return object.size() <= 2 || ReadAttributes(object, nScheme, nKeyframe, keyframeAttributes);
}

// Each attribute is optional; a keyframe without it has the default.
bool DocumentReader::ReadAttributes(const QJsonObject &keyframe, int nScheme, int nKeyframe,
                                    KeyframeAttributes &attributes)
{
    // Called only where a check has failed, so that accepted keyframes do not pay for building the
    // text.
    const auto where = [&](const char *key) {
        return KeyframeWhere(nScheme, nKeyframe) + QLatin1Char('.') + QLatin1String(key);
    };
    const QJsonValue fieldOfView = keyframe.value(QLatin1String(kFieldOfViewKey));
    // Undefined means the key is absent. A null is not undefined and is refused by the type check
    // below.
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
        // Compares with InterpolationName, which the writer also uses, so a saved name is
        // recognised here. A new kind must be added both to this list and to the message below.
        // The match is case-sensitive: "Smooth" is refused.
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
    // Ease-in is checked first; if it is refused, ease-out is not looked at and the message stays
    // that of ease-in.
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
    // Stored before the range check. A refused amount thus reaches the caller's object, which is
    // discarded because the whole read fails.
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
    // The count must match exactly: extra components are refused, not ignored, and a vector of two
    // is not filled up with a zero.
    if (components.size() != kVectorSize) {
        return Fail(QStringLiteral("%1 has %2 components, expected %3")
                        .arg(where())
                        .arg(components.size())
                        .arg(kVectorSize));
    }
    // Fixes the order in the file as x, y, z, the order in which WriteVector saves them. The array
    // must keep kVectorSize entries in step with the loop.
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

// Reads the whole file at path into bytes. Anything but a regular file (a named pipe, a
// device, a directory, also behind a link) is refused before it is opened for reading,
// so that nothing blocks, and so is a file larger than kMaxFileBytes. A path that names
// nothing sets missing. The problem text, or empty.
QString ReadFileBytes(const QString &path, QByteArray &bytes, bool &missing)
{
    // Set first, so that every early return with a problem leaves it false.
    missing = false;
#ifdef Q_OS_UNIX
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat status;
    if (::stat(nativePath.constData(), &status) != 0) {
        // Links that lead round in a circle do exist at the path, so they are a problem to report
        // and not a missing file.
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
    // Here stat has already found the file, so a failure, such as one for lack of read permission,
    // is a problem and does not set missing.
    if (fd < 0)
        return qt_error_string(errno);
    QFile file;
    // Once this succeeds, the QFile owns the descriptor and closes it on each return below. When
    // it fails the descriptor is still ours, hence the explicit close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    // The first stat looked at the path, which may name another file by now. This one looks at the
    // file actually opened, so the type and size checks are repeated on what will be read.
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
    // Also true for a link that leads to a regular file.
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
    // With a file of 100 bytes this asks for 101. Getting 100 means it did not grow; getting 101
    // means it did, and the next read fetches the rest, up to one byte over the limit in total,
    // which is enough to notice that the file is too large.
    bytes = file.read(expectedSize + 1);
    if (bytes.size() > expectedSize && file.error() == QFileDevice::NoError)
        bytes += file.read(kMaxFileBytes + 1 - bytes.size());
    // Checked after both reads, since a failed read can return fewer bytes, which would otherwise
    // look like a shorter file.
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    if (bytes.size() > kMaxFileBytes)
        return TooLarge(bytes.size());
    return QString();
}

} // namespace

// Runs in stages that each need the one before: bytes, scan, Qt's parse, the reader, then the
// foreign members. On a problem schemes and foreign.attributes may be partly filled, so the caller
// must discard them.
QString ReadSchemeFile(const QString &path, SchemeList &schemes, LoadedExtras &foreign,
                       bool &missing)
{
    QByteArray bytes;
    const QString readProblem = ReadFileBytes(path, bytes, missing);
    // A missing file returns here with an empty problem and schemes untouched, so callers have to
    // look at missing to tell it from a loaded file.
    if (!readProblem.isEmpty() || missing)
        return readProblem;

    // Qt keeps the last of duplicated keys and drops the rest unseen; the scan finds them,
    // and the members this program does not read.
    ForeignMembers members;
    CDocumentScanner scanner;
    const bool scanned = scanner.Scan(bytes, members);
    // A duplicate is reported at once because Qt would accept the document. Any other scan failure
    // waits, so that Qt's message with its offset is preferred when the text is not valid JSON.
    if (!scanned && scanner.FoundDuplicate())
        return scanner.Problem();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return QStringLiteral("not valid JSON (%1 at offset %2)")
            .arg(parseError.errorString())
            .arg(parseError.offset);
    }
    // Reached when Qt accepts the text but the scanner does not; members may then be incomplete,
    // and going on could lose members at the next save.
    if (!scanned)
        return scanner.Problem();
    DocumentReader reader;
    if (!reader.Read(document, schemes, foreign.attributes))
        return reader.Problem();

    foreign.document = members.document;
    foreign.schemes = members.schemes;
    // Gives each scheme an entry, if only an empty one, so that both lists can be indexed like
    // schemes.
    foreign.schemes.resize(schemes.size());
    foreign.keyframes.resize(schemes.size());
    if (!members.keyframes.empty()) {
        const QJsonArray schemeArray = document.object().value(QLatin1String("schemes")).toArray();
        // The scanner files a keyframe's members under the pair of scheme and keyframe index,
        // while the result is keyed by time. An entry for (1, 4) is looked up as
        // schemes[1].keyframes[4], and its members go under that keyframe's time. The reader has
        // already accepted the document, so these lookups find a valid time, and times within a
        // scheme are distinct, so no entry overwrites another.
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

} // namespace quilo

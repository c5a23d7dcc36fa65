// SPDX-License-Identifier: BSD-3-Clause
#include "SchemeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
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

namespace quilo {

namespace {

constexpr char kBackupSuffix[] = ".unreadable";
// Room for one keyframe line of the saved document (about 210 bytes with full-precision
// coordinates), to size each buffer once.
constexpr int kKeyframeBytesEstimate = 256;
// Below this many keyframes a save is quicker than starting threads for it.
constexpr size_t kParallelSaveKeyframes = 4096;
constexpr int kMaxSaveThreads = 8;
constexpr char32_t kByteOrderMark = 0xFEFF;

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
        RunInParallel(schemeCount, kMaxSaveThreads, writeScheme);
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

} // namespace

bool FormatSchemeDocument(const std::vector<SchemeToWrite> &schemes, const QByteArray &foreign,
                          std::vector<QByteArray> &parts, QString &problem)
{
    DocumentWriter writer;
    if (writer.Write(schemes, foreign, parts))
        return true;
    problem = writer.Problem();
    return false;
}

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

QString FreeBackupPath(const QString &path)
{
    const QString base = path + QLatin1String(kBackupSuffix);
    QString candidate = base;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('.') + QString::number(n);
    return candidate;
}

QString WriteFileAtomically(const QString &path, const std::vector<QByteArray> &parts)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !WriteAll(file, parts))
        return file.errorString();
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace quilo

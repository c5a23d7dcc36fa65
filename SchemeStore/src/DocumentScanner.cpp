// SPDX-License-Identifier: BSD-3-Clause
#include "DocumentScanner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <array>
#include <cstring>

namespace quilo {

namespace {

// Walks the JSON text once, copying the raw text of members whose keys are not in the known lists
// and stopping at a key that occurs twice in one object. Scan resets the state; ScanValue then
// hands each value to ScanObject, ScanArray or ScanString, which call back into it for nested
// values and move one shared cursor, m_p. The level tells which known keys apply, and the scheme
// and keyframe indices travel down with it. A false result ends the walk with m_problem set;
// m_foundDuplicate tells a repeated key from a disagreement with the parser. Scalars are only
// skipped, not checked.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// Qt's parser refuses documents nested deeper than 1024; this bounds the recursion a little
// beyond, so that the parser names the fault.
constexpr int kMaxDepth = 1100;
// Objects with more keys than this look their keys up in a set.
constexpr int kLinearKeyCount = 16;
constexpr char kMemberSeparator[] = ", ";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool EndsScalar(char c)
{
    return c == ',' || c == ']' || c == '}' || IsSpace(c);
}

} // namespace

QString CDocumentScanner::DisagreementText()
{
    return QStringLiteral("the member scan disagrees with the JSON parser");
}

// The bytes must stay alive during the scan, because keys and frames point into them. Foreign text
// is stored as each object closes, so members may be partly filled when this returns false.
bool CDocumentScanner::Scan(const QByteArray &bytes, ForeignMembers &members)
{
    m_pBegin = bytes.constData();
    m_p = m_pBegin;
    m_pEnd = m_pBegin + bytes.size();
    m_pMembers = &members;
    m_frames.clear();
    m_problem.clear();
    m_foundDuplicate = false;
    const size_t markLength = sizeof(kByteOrderMark) - 1;
    if (static_cast<size_t>(bytes.size()) >= markLength
        && std::memcmp(m_p, kByteOrderMark, markLength) == 0) {
        // m_pBegin stays before the mark, so reported offsets count from the first byte of the
        // file.
        m_p += markLength;
    }
    return ScanValue(Level::Document, -1, -1, 0);
}

void CDocumentScanner::SkipSpace()
{
    while (m_p < m_pEnd && IsSpace(*m_p))
        ++m_p;
}

bool CDocumentScanner::Disagree()
{
    m_problem = QStringLiteral("%1 at offset %2").arg(DisagreementText()).arg(m_p - m_pBegin);
    return false;
}

bool CDocumentScanner::AfterElement(char close, bool &more)
{
    SkipSpace();
    if (m_p < m_pEnd && (*m_p == ',' || *m_p == close)) {
        // Consumes the comma or the closing bracket; more is true for a comma.
        more = *m_p++ == ',';
        return true;
    }
    return Disagree();
}

bool CDocumentScanner::ScanValue(Level level, int nScheme, int nKeyframe, int depth)
{
    SkipSpace();
    if (m_p >= m_pEnd || depth > kMaxDepth)
        return Disagree();
    switch (*m_p) {
    case '{':
        return ScanObject(level, nScheme, nKeyframe, depth);
    case '[':
        return ScanArray(level, nScheme, depth);
    case '"': {
        Key ignored;
        return ScanString(ignored);
    }
    default: {
        const char *pStart = m_p;
        while (m_p < m_pEnd && !EndsScalar(*m_p))
            ++m_p;
        // A scalar must have at least one character: in [,] the cursor does not move, which is a
        // disagreement.
        return m_p > pStart || Disagree();
    }
    }
}

// Gives the key as the raw span between the quotes, without decoding. It is plain when it has no
// backslash and no byte from 0x80 up, so that its bytes can be compared directly.
bool CDocumentScanner::ScanString(Key &key)
{
    ++m_p; // the opening quote
    key.pBegin = m_p;
    key.plain = true;
    while (m_p < m_pEnd) {
        const char c = *m_p;
        if (c == '"') {
            key.length = static_cast<int>(m_p - key.pBegin);
            ++m_p;
            return true;
        }
        if (c == '\\') {
            key.plain = false;
            m_p += 2;
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80)
            key.plain = false;
        ++m_p;
    }
    // A backslash as the last byte leaves the cursor one past the end; this keeps the reported
    // offset within the text.
    m_p = m_pEnd;
    return Disagree();
}

QString CDocumentScanner::KeyText(const Key &key) const
{
    if (key.plain)
        return QString::fromLatin1(key.pBegin, key.length);
    // Escapes and UTF-8 decode as Qt's parser decodes them.
    const QByteArray json = "[\"" + QByteArray(key.pBegin, key.length) + "\"]";
    return QJsonDocument::fromJson(json).array().at(0).toString();
}

bool CDocumentScanner::SameKey(const Key &a, const Key &b) const
{
    if (a.plain && b.plain)
        return a.length == b.length && std::memcmp(a.pBegin, b.pBegin, size_t(a.length)) == 0;
    return KeyText(a) == KeyText(b);
}

bool CDocumentScanner::IsKey(const Key &key, const char *name) const
{
    if (key.plain) {
        const size_t length = std::strlen(name);
        return size_t(key.length) == length && std::memcmp(key.pBegin, name, length) == 0;
    }
    return KeyText(key) == QLatin1String(name);
}

QString CDocumentScanner::Path() const
{
    QString path;
    // Leaves out the innermost frame, whose key is the member being reported. A repeated key in
    // the second keyframe of the first scheme gives schemes[0].keyframes[1].
    for (size_t n = 0; n + 1 < m_frames.size(); ++n) {
        const Frame &frame = m_frames[n];
        if (frame.isObject) {
            if (!path.isEmpty())
                path += QLatin1Char('.');
            // The frame does not keep the plain flag; false sends the key through the decoder,
            // which is right for either kind.
            path += KeyText(Key{frame.pKey, frame.keyLength, false});
        } else {
            path += QStringLiteral("[%1]").arg(frame.index);
        }
    }
    return path.isEmpty() ? QStringLiteral("the document") : path;
}

bool CDocumentScanner::ScanObject(Level level, int nScheme, int nKeyframe, int depth)
{
    ++m_p; // {
    m_frames.push_back(Frame{true, -1, nullptr, 0});
    // A member whose key is missing from the list of its level is kept as foreign text.
    static const char *const kDocumentKeys[] = {"format", "version", "schemes", nullptr};
    static const char *const kSchemeKeys[] = {"name", "keyframes", nullptr};
    static const char *const kKeyframeKeys[] = {"time",   "camera",  "fieldOfView", "interpolation",
                                                "easeIn", "easeOut", nullptr};
    static const char *const kCameraKeys[] = {"eye", "target", "up", nullptr};
    const char *const *const pKnown = level == Level::Document   ? kDocumentKeys
                                      : level == Level::Scheme   ? kSchemeKeys
                                      : level == Level::Keyframe ? kKeyframeKeys
                                                                 : kCameraKeys;
    // Objects at other levels collect nothing: the text of a foreign member, copied whole by the
    // object that holds it, already includes them.
    const bool collects = level == Level::Document || level == Level::Scheme
                          || level == Level::Keyframe || level == Level::Camera;
    QByteArray foreign;
    // The first keys on the stack: an allocation per object was a fifth of a scan.
    std::array<Key, kLinearKeyCount> keys;
    size_t keyCount = 0;
    QSet<QString> keySet;

    SkipSpace();
    if (m_p < m_pEnd && *m_p == '}') {
        ++m_p;
        m_frames.pop_back();
        return true;
    }
    for (;;) {
        SkipSpace();
        if (m_p >= m_pEnd || *m_p != '"')
            return Disagree();
        const char *const pMember = m_p;
        Key key;
        if (!ScanString(key))
            return false;
        bool duplicate = false;
        // The first 16 keys are compared one by one. The 16th also copies them all into the set,
        // which alone answers from the 17th key on.
        if (keyCount < keys.size()) {
            for (size_t n = 0; n < keyCount; ++n)
                duplicate = duplicate || SameKey(keys[n], key);
            keys[keyCount++] = key;
            if (keyCount == keys.size()) {
                for (const Key &each : keys)
                    keySet.insert(KeyText(each));
            }
        } else {
            const QString text = KeyText(key);
            duplicate = keySet.contains(text);
            keySet.insert(text);
        }
        if (duplicate) {
            m_foundDuplicate = true;
            m_problem = QStringLiteral("%1 has the member \"%2\" twice (offset %3)")
                            .arg(Path(), KeyText(key))
                            .arg(pMember - m_pBegin);
            return false;
        }
        // Set before the value is scanned, so that Path can name this member from any depth below
        // it.
        m_frames.back().pKey = key.pBegin;
        m_frames.back().keyLength = key.length;

        SkipSpace();
        if (m_p >= m_pEnd || *m_p != ':')
            return Disagree();
        ++m_p;

        bool known = !collects;
        for (const char *const *ppName = pKnown; !known && *ppName; ++ppName)
            known = IsKey(key, *ppName);
        // A known key opens a special level only in its proper parent; a "camera" inside a foreign
        // member stays Other.
        Level childLevel = Level::Other;
        if (level == Level::Document && IsKey(key, "schemes"))
            childLevel = Level::Schemes;
        else if (level == Level::Scheme && IsKey(key, "keyframes"))
            childLevel = Level::Keyframes;
        else if (level == Level::Keyframe && IsKey(key, "camera"))
            childLevel = Level::Camera;
        if (!ScanValue(childLevel, nScheme, nKeyframe, depth + 1))
            return false;
        if (!known) {
            if (!foreign.isEmpty())
                foreign += kMemberSeparator;
            // Runs from the key's opening quote to the end of the value; it must come before
            // AfterElement moves the cursor past the comma.
            foreign.append(pMember, static_cast<int>(m_p - pMember));
        }

        bool more = false;
        if (!AfterElement('}', more))
            return false;
        if (!more)
            break;
    }
    m_frames.pop_back();

    if (foreign.isEmpty())
        return true;
    switch (level) {
    case Level::Document:
        m_pMembers->document = foreign;
        break;
    case Level::Scheme:
        // Grows only as far as the last scheme with foreign members, so the vector can be shorter
        // than the list of schemes.
        m_pMembers->schemes.resize(std::max(m_pMembers->schemes.size(), size_t(nScheme) + 1));
        m_pMembers->schemes[size_t(nScheme)] = foreign;
        break;
    case Level::Keyframe:
        // Filed under the positions in the file, not the keyframe's time; first is the keyframe's
        // own text, second its camera's.
        m_pMembers->keyframes[{nScheme, nKeyframe}].first = foreign;
        break;
    case Level::Camera:
        m_pMembers->keyframes[{nScheme, nKeyframe}].second = foreign;
        break;
    default:
        break;
    }
    return true;
}

bool CDocumentScanner::ScanArray(Level level, int nScheme, int depth)
{
    ++m_p; // [
    m_frames.push_back(Frame{false, 0, nullptr, 0});
    SkipSpace();
    if (m_p < m_pEnd && *m_p == ']') {
        ++m_p;
        m_frames.pop_back();
        return true;
    }
    const Level childLevel = level == Level::Schemes     ? Level::Scheme
                             : level == Level::Keyframes ? Level::Keyframe
                                                         : Level::Other;
    for (int index = 0;; ++index) {
        m_frames.back().index = index;
        // In the schemes array the index becomes the scheme number; in other arrays it goes down
        // as the keyframe number and the scheme number stays.
        const bool scanned = level == Level::Schemes
                                 ? ScanValue(childLevel, index, -1, depth + 1)
                                 : ScanValue(childLevel, nScheme, index, depth + 1);
        if (!scanned)
            return false;
        bool more = false;
        if (!AfterElement(']', more))
            return false;
        if (!more)
            break;
    }
    m_frames.pop_back();
    return true;
}

} // namespace quilo

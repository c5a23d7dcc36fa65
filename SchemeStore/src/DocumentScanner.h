// SPDX-License-Identifier: BSD-3-Clause
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace quilo {

// Members of a scheme document that this program does not read, as the JSON text of
// the file ("key": value, "key2": value2), kept to be written back unchanged.
struct ForeignMembers
{
    QByteArray document;
    std::vector<QByteArray> schemes; // by scheme index
    // By (scheme index, keyframe index): the keyframe's members, then its camera's.
    std::map<std::pair<int, int>, std::pair<QByteArray, QByteArray>> keyframes;
};

// A pass over the bytes of a scheme document beside Qt's parser: it finds keys that occur
// twice in one object (Qt keeps only the last, and Qt 5 leaks the earlier value when it
// is an array or an object) and collects the foreign members of the document, its
// schemes, their keyframes and cameras. It follows the structure only, so it runs before
// the parser, on any bytes; the parser judges the rest. Linear in the size of the bytes.
class CDocumentScanner
{
public:
    // False with Problem() set when a key occurs twice in an object (FoundDuplicate()) or
    // the bytes are not structured as JSON.
    bool Scan(const QByteArray &bytes, ForeignMembers &members);
    QString Problem() const { return m_problem; }
    bool FoundDuplicate() const { return m_foundDuplicate; }

    // The problem text when the scanner and Qt's parser disagree; tests look for it.
    static QString DisagreementText();

private:
    enum class Level { Other, Document, Schemes, Scheme, Keyframes, Keyframe, Camera };
    // One open container, for the path in a message.
    struct Frame
    {
        bool isObject = false;
        int index = -1;             // the current element of an array
        const char *pKey = nullptr; // the current member of an object (its raw text)
        int keyLength = 0;
    };
    struct Key
    {
        const char *pBegin = nullptr; // between the quotes
        int length = 0;
        bool plain = false; // no escapes, ASCII only: the bytes are the key
    };

    bool ScanValue(Level level, int nScheme, int nKeyframe, int depth);
    bool ScanObject(Level level, int nScheme, int nKeyframe, int depth);
    bool ScanArray(Level level, int nScheme, int depth);
    bool ScanString(Key &key);
    void SkipSpace();
    // Past the comma or the closing bracket after an element; more: a comma it was.
    bool AfterElement(char close, bool &more);
    bool Disagree();
    QString KeyText(const Key &key) const;
    bool SameKey(const Key &a, const Key &b) const;
    bool IsKey(const Key &key, const char *name) const;
    QString Path() const;

    const char *m_pBegin = nullptr;
    const char *m_p = nullptr;
    const char *m_pEnd = nullptr;
    ForeignMembers *m_pMembers = nullptr;
    std::vector<Frame> m_frames;
    QString m_problem;
    bool m_foundDuplicate = false;
};

} // namespace quilo

// SPDX-License-Identifier: BSD-3-Clause
#include "DuplicateKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <vector>

namespace scene {

namespace {

// One object or array that is open at the current byte; the innermost is at the back of the stack.
struct Container
{
    bool isObject = false;
    // True after the opening brace and after a comma, when the next string is a key and not a
    // value.
    bool expectingKey = false;
    QSet<QString> keys;
};

// The text of a key as the parser reads it; escapes through the parser itself, on a
// document that holds only this string.
QString KeyText(const char *pBegin, const char *pEnd, bool escaped)
{
    const QByteArray raw(pBegin, static_cast<int>(pEnd - pBegin));
    if (!escaped)
        return QString::fromUtf8(raw);
    // Wrapped in an array, since a bare string is not accepted as a document by every version of
    // the parser.
    return QJsonDocument::fromJson("[\"" + raw + "\"]").array().at(0).toString();
}

} // namespace

QString FindDuplicateKey(const QByteArray &json)
{
    std::vector<Container> open;
    const char *const pBegin = json.constData();
    const char *const pEnd = pBegin + json.size();
    for (const char *p = pBegin; p < pEnd; ++p) {
        switch (*p) {
        case '"': {
            const char *const pStart = ++p;
            bool escaped = false;
            while (p < pEnd && *p != '"') {
                // The byte after a backslash is passed over with it, so an escaped quote does not
                // end the string. A backslash as the last byte carries p beyond pEnd, hence the >=
                // below.
                if (*p == '\\') {
                    escaped = true;
                    ++p;
                }
                ++p;
            }
            if (p >= pEnd)
                return QString(); // unterminated: the parser says so
            // Strings in arrays and strings after a colon are values and may repeat.
            if (!open.empty() && open.back().isObject && open.back().expectingKey) {
                Container &object = open.back();
                object.expectingKey = false;
                const QString key = KeyText(pStart, p, escaped);
                // The offset is that of the opening quote: in {"a":1,"a":2} the second key is
                // reported at 7.
                if (object.keys.contains(key))
                    return QStringLiteral("the member \"%1\" is given twice in one object "
                                          "(offset %2)")
                        .arg(key)
                        .arg(pStart - 1 - pBegin);
                object.keys.insert(key);
            }
            break;
        }
        case '{':
            open.push_back({true, true, {}});
            break;
        case '[':
            open.push_back({false, false, {}});
            break;
        case '}':
        case ']':
            // Brackets are not matched by kind, and a surplus closing one is ignored; the parser
            // judges both.
            if (!open.empty())
                open.pop_back();
            break;
        case ',':
            if (!open.empty() && open.back().isObject)
                open.back().expectingKey = true;
            break;
        default:
            break;
        }
    }
    return QString();
}

} // namespace scene

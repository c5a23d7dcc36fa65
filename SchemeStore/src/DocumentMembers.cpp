// SPDX-License-Identifier: BSD-3-Clause
#include "QuiloRoam/RoamSchemeManager.h"

#include <pelta/DebugMessageMgr.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quilo {

namespace {

// Reads and edits single members in m_foreignMembers, JSON text of the form "key": value, ...
// without outer braces. A read puts braces around the text and parses it. A write splits the text
// into members, replaces, removes or appends one and joins them again, so the other members keep
// their own text. NoteChange runs only when the edited member's text differs.
constexpr const char *kOwnMembers[] = {"format", "version", "schemes"};
constexpr char kIndent[] = "    ";

// The members of the JSON text "key": value, "key2": value2, split at the commas between them.
QList<QByteArray> SplitMembers(const QByteArray &members)
{
    QList<QByteArray> result;
    int depth = 0;
    bool inString = false;
    int start = 0;
    for (int i = 0; i < members.size(); ++i) {
        const char c = members.at(i);
        if (inString) {
            // Steps over the escaped character, so that an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            // Only commas outside strings, objects and arrays split: "a": [1,2], "b": 3 gives two
            // members.
            result.append(members.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    const QByteArray last = members.mid(start).trimmed();
    if (!last.isEmpty())
        result.append(last);
    return result;
}

// The key of one member's text.
QString MemberKey(const QByteArray &member)
{
    // Braces make the member a document of its own, and parsing decodes escapes in its key.
    const QJsonDocument document = QJsonDocument::fromJson('{' + member + '}');
    const QJsonObject object = document.object();
    return object.isEmpty() ? QString() : object.constBegin().key();
}

// "key": value, nested lines indented as the document's members are.
QByteArray MemberText(const QString &key, const QJsonValue &value)
{
    QByteArray text;
    if (value.isObject() || value.isArray()) {
        const QJsonDocument document =
            value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
        text = document.toJson(QJsonDocument::Indented).trimmed();
        // JSON strings hold their newlines escaped, so this touches only the line breaks of the
        // layout.
        text.replace('\n', QByteArray("\n") + kIndent);
    } else {
        // A scalar goes through a one-element array whose brackets are then cut off: [5] becomes
        // 5.
        text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        text = text.mid(1, text.size() - 2);
    }
    QByteArray keyText = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact);
    keyText = keyText.mid(1, keyText.size() - 2);
    return keyText + ": " + text;
}

} // namespace

QJsonValue CRoamSchemeManager::GetDocumentMember(const QString &key) const
{
    if (m_foreignMembers.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return QJsonDocument::fromJson('{' + m_foreignMembers + '}').object().value(key);
}

bool CRoamSchemeManager::SetDocumentMember(const QString &key, const QJsonValue &value)
{
    const auto refuse = [&key](const QString &reason) {
        PELTA_DEBUG_WARN(QStringLiteral("Cannot set the document member \"%1\": %2")
                             .arg(key, reason)
                             .toStdWString());
        return false;
    };
    if (key.isEmpty())
        return refuse(QStringLiteral("the key is empty"));
    for (const char *own : kOwnMembers) {
        if (key == QLatin1String(own))
            return refuse(QStringLiteral("the store writes it itself"));
    }
    QList<QByteArray> members = SplitMembers(m_foreignMembers);
    int at = -1;
    for (int i = 0; i < members.size(); ++i) {
        if (MemberKey(members.at(i)) == key) {
            at = i;
            break;
        }
    }
    // Stays empty only for an undefined value, which asks for removal; MemberText gives at least
    // the key and a colon.
    QByteArray text;
    if (!value.isUndefined())
        text = MemberText(key, value);
    // Compares text, not values: an equal value that the file lays out differently is rewritten
    // and counts as a change.
    if (at >= 0 && members.at(at) == text)
        return true;
    if (at < 0 && text.isEmpty())
        return true;
    if (at >= 0 && text.isEmpty())
        members.removeAt(at);
    else if (at >= 0)
        members[at] = text;
    else
        members.append(text);
    m_foreignMembers = members.join(QByteArray(",\n") + kIndent);
    NoteChange();
    return true;
}

} // namespace quilo

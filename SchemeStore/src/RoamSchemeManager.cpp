// SPDX-License-Identifier: BSD-3-Clause
#include "QuiloRoam/RoamSchemeManager.h"

#include "SchemeFileReader.h"
#include "SchemeFileWriter.h"

#include <pelta/DebugMessageMgr.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quilo {

namespace {

using SchemeList = std::vector<std::shared_ptr<CRoamScheme>>;

CRoamSchemeManager *g_pInstance = nullptr;

QString DefaultSchemeName(int n)
{
    return QStringLiteral("漫游方案%1").arg(n);
}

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

// Why the keyframes of data cannot make the moves (by ascending from time, none NaN) all at
// once, or empty.
QString MovesProblem(const KeyframeMap &data, const std::vector<std::pair<double, double>> &moves)
{
    std::vector<double> leaving;
    leaving.reserve(moves.size());
    auto it = data.begin();
    for (const auto &move : moves) {
        const double from = move.first;
        if (!leaving.empty() && leaving.back() == from)
            return QStringLiteral("the keyframe at %1 s is moved twice").arg(NumberText(from));
        it = LowerBoundFrom(data, it, from);
        if (it == data.end() || it->first != from)
            return QStringLiteral("there is no keyframe at %1 s").arg(NumberText(from));
        leaving.push_back(from);
    }
    std::vector<double> arriving;
    arriving.reserve(moves.size());
    for (const auto &move : moves) {
        if (const char *pTimeProblem = TimeProblem(move.second)) {
            return QStringLiteral("the new time %1 %2")
                .arg(NumberText(move.second), QLatin1String(pTimeProblem));
        }
        arriving.push_back(move.second);
    }
    if (!std::is_sorted(arriving.begin(), arriving.end()))
        std::sort(arriving.begin(), arriving.end());
    it = data.begin();
    for (size_t n = 0; n < arriving.size(); ++n) {
        const double to = arriving[n];
        if (n > 0 && arriving[n - 1] == to)
            return QStringLiteral("two keyframes would move to %1 s").arg(NumberText(to));
        it = LowerBoundFrom(data, it, to);
        if (it != data.end() && it->first == to
            && !std::binary_search(leaving.begin(), leaving.end(), to))
            return QStringLiteral("the keyframe at %1 s stays there").arg(NumberText(to));
    }
    return QString();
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
    LoadedExtras foreign;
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
    QString formatProblem;
    if (!FormatSchemeDocument(schemes, m_foreignMembers, parts, formatProblem))
        return fail(formatProblem);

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

    const QString error = WriteFileAtomically(m_filePath, parts);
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

bool CRoamSchemeManager::MoveKeyframes(const QString &schemeName,
                                       const std::vector<std::pair<double, double>> &moves)
{
    CRoamScheme *const pScheme = Find(schemeName);
    QString problem;
    std::vector<std::pair<double, double>> byFrom;
    if (!pScheme) {
        problem = QLatin1String(kNoSuchScheme);
    } else {
        // NaN would break the sort: it is no keyframe time anyway.
        const auto nan = std::find_if(moves.begin(), moves.end(),
                                      [](const auto &move) { return std::isnan(move.first); });
        if (nan != moves.end()) {
            problem = QStringLiteral("there is no keyframe at %1 s").arg(NumberText(nan->first));
        } else {
            byFrom = moves;
            const auto earlier = [](const auto &a, const auto &b) { return a.first < b.first; };
            if (!std::is_sorted(byFrom.begin(), byFrom.end(), earlier))
                std::sort(byFrom.begin(), byFrom.end(), earlier);
            problem = MovesProblem(pScheme->m_data, byFrom);
        }
    }
    if (!problem.isEmpty()) {
        PELTA_DEBUG_WARN(QStringLiteral("Cannot move the keyframes of roam scheme \"%1\": %2")
                             .arg(schemeName, problem)
                             .toStdWString());
        return false;
    }
    byFrom.erase(std::remove_if(byFrom.begin(), byFrom.end(),
                                [](const auto &move) { return move.first == move.second; }),
                 byFrom.end());
    if (byFrom.empty())
        return true;
    pScheme->MoveKeyframes(byFrom);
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

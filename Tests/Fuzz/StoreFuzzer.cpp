// SPDX-License-Identifier: BSD-3-Clause
// Loads arbitrary bytes as a scheme file. Whatever loads must save, load back to the same
// schemes bit for bit, and save again to the same bytes; nothing may crash or leak.
#include <QuiloRoam/RoamSchemeManager.h>
#include <pelta/DebugMessageMgr.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using quilo::CRoamScheme;
using quilo::CRoamSchemeManager;

// Text the store posts when its member scan and Qt's parser disagree on a document.
constexpr char kDisagreement[] = "the member scan disagrees with the JSON parser";

// Aborting is what makes the fuzzing engine record the current input as a finding; a return value
// would not. Being noreturn, it also lets callers go on without a return of their own.
[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "store fuzzer: %s %s\n", what, qPrintable(detail));
    std::abort();
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<std::shared_ptr<CRoamScheme>> ItemsOf(const CRoamSchemeManager &store)
{
    std::vector<std::shared_ptr<CRoamScheme>> schemes;
    store.Items(schemes);
    return schemes;
}

// Compares the stored bytes, not the values: 0.0 and -0.0 differ here although == calls them
// equal, and a NaN matches an identical NaN although == never does.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

bool SameBits(const pelta::Vector3d &a, const pelta::Vector3d &b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Schemes are matched by position, so their order has to survive a save too. Any difference ends
// the process through Fail, so returning at all means the stores agree.
void CompareStores(const CRoamSchemeManager &expected, const CRoamSchemeManager &actual)
{
    const auto expectedSchemes = ItemsOf(expected);
    const auto actualSchemes = ItemsOf(actual);
    if (expectedSchemes.size() != actualSchemes.size())
        Fail("scheme count differs after a save");
    for (size_t n = 0; n < expectedSchemes.size(); ++n) {
        const CRoamScheme &a = *expectedSchemes[n];
        const CRoamScheme &b = *actualSchemes[n];
        if (a.GetName() != b.GetName())
            Fail("name differs after a save:", a.GetName());
        const auto &aData = a.GetSchemeData();
        const auto &bData = b.GetSchemeData();
        if (aData.size() != bData.size())
            Fail("keyframe count differs after a save:", a.GetName());
        // Only itA is tested against its end, so the size check above is what keeps itB inside its
        // own map. The key is compared as well, since equal cameras could sit at different times.
        for (auto itA = aData.begin(), itB = bData.begin(); itA != aData.end(); ++itA, ++itB) {
            if (!SameBits(itA->first, itB->first) || !SameBits(itA->second.eye, itB->second.eye)
                || !SameBits(itA->second.target, itB->second.target)
                || !SameBits(itA->second.up, itB->second.up)) {
                Fail("keyframe differs after a save:", a.GetName());
            }
        }
        const auto &aAttributes = a.GetKeyframeAttributeMap();
        const auto &bAttributes = b.GetKeyframeAttributeMap();
        if (aAttributes.size() != bAttributes.size())
            Fail("keyframe attribute count differs after a save:", a.GetName());
        for (auto itA = aAttributes.begin(), itB = bAttributes.begin(); itA != aAttributes.end();
             ++itA, ++itB) {
            const quilo::KeyframeAttributes &x = itA->second;
            const quilo::KeyframeAttributes &y = itB->second;
            if (!SameBits(itA->first, itB->first) || !SameBits(x.fieldOfView, y.fieldOfView)
                || x.interpolation != y.interpolation || !SameBits(x.easeIn, y.easeIn)
                || !SameBits(x.easeOut, y.easeOut)) {
                Fail("keyframe attributes differ after a save:", a.GetName());
            }
            // A keyframe may lack attributes, but attributes need a keyframe at the same key.
            // Looking in aData covers both stores, because the keyframes were found identical
            // above.
            if (aData.count(itA->first) == 0)
                Fail("attributes of no keyframe:", a.GetName());
        }
    }
}

struct Files
{
    Files()
    {
        // The store's warnings go to Qt's log as well; thousands a second are noise.
        QLoggingCategory::setFilterRules(QStringLiteral("pelta.debug.warning=false"));
        if (!dir.isValid())
            Fail("no temporary folder");
    }
    // Must stay the first member: the paths below are built from it by their initializers, which
    // run in declaration order.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("input.json"));
    const QString saved = dir.filePath(QStringLiteral("saved.json"));
    const QString savedAgain = dir.filePath(QStringLiteral("saved-again.json"));
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Made on the first input and reused, each input overwriting the files of the one before. Fail
    // aborts without running static destructors, so after a finding the folder stays on disk.
    static Files files;
    {
        // The inner scope closes the file, and so flushes it, before Load reads it.
        QFile input(files.input);
        if (!input.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || input.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
            Fail("cannot write the input file");
        }
    }

    // Set up before the first Load, so that its warnings can be searched and quoted below.
    pelta::DebugWarningCapture warnings;
    CRoamSchemeManager loaded;
    loaded.SetFilePath(files.input);
    // A refusal is a normal outcome for arbitrary bytes and ends the run quietly, unless a
    // captured warning shows that the two readers of the document disagreed.
    if (!loaded.Load()) {
        for (const QString &text : warnings.Texts()) {
            if (text.contains(QLatin1String(kDisagreement)))
                Fail("scan and parser disagree:", text);
        }
        return 0;
    }

    loaded.SetFilePath(files.saved);
    if (!loaded.Save())
        Fail("a loaded store does not save:", warnings.Texts().join(QLatin1Char('\n')));
    // A fresh store, so that nothing still held by loaded can stand in for data the saved file
    // lacks.
    CRoamSchemeManager reloaded;
    reloaded.SetFilePath(files.saved);
    if (!reloaded.Load())
        Fail("a saved store does not load:", warnings.Texts().join(QLatin1Char('\n')));
    CompareStores(loaded, reloaded);

    reloaded.SetFilePath(files.savedAgain);
    if (!reloaded.Save())
        Fail("a reloaded store does not save:", warnings.Texts().join(QLatin1Char('\n')));
    // Equal stores might still be written differently; comparing the bytes catches output that
    // changes from one save to the next.
    if (ReadBytes(files.saved) != ReadBytes(files.savedAgain))
        Fail("the second save wrote other bytes");
    return 0;
}

// SPDX-License-Identifier: BSD-3-Clause
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace roamhost {

namespace {

// Checks what kind of file a path names before touching its content, then reads it whole or
// replaces it whole. The read looks at the name with stat, opens it without blocking, looks again
// at the open descriptor and caps the size. The write refuses what NonRegularKind names, follows
// links, makes the folder and commits through QSaveFile. Both report through a local fail lambda,
// which fills the optional problem text and returns false.
constexpr char kContext[] = "roamhost::RegularFile";

QString Tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

QString KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "a named pipe"));
    if (S_ISCHR(mode))
        return Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "a character device"));
    if (S_ISBLK(mode))
        return Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "a block device"));
    if (S_ISSOCK(mode))
        return Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "a socket"));
    if (S_ISDIR(mode))
        return Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "a folder"));
    return Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "not a regular file"));
}

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString NonRegularKind(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(native.constData(), &status) == 0)
        return S_ISREG(status.st_mode) ? QString() : KindOf(status.st_mode);
    // errno still belongs to the failed stat here; a call put in between could overwrite it.
    if (errno == ELOOP)
        return Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "a loop of symbolic links"));
    // Nothing there, or a link to nothing yet: a write makes a regular file.
    return QString();
}

bool ReadRegularFile(const QString &path, qint64 maxSize, QByteArray &bytes, QString *pProblem,
                     bool *pMissing)
{
    // Emptied first, so a caller's old content cannot pass for the file's when the read fails
    // early.
    bytes.clear();
    if (pMissing)
        *pMissing = false;
    const auto fail = [pProblem](const QString &problem) {
        if (pProblem)
            *pProblem = problem;
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(native.constData(), &status) != 0) {
        if (errno == ENOENT) {
            if (pMissing)
                *pMissing = true;
            return true;
        }
        if (errno == ELOOP)
            return fail(Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "a loop of symbolic links")));
        return fail(ErrnoText(errno));
    }
    // Decided before anything is opened: opening a pipe blocks, opening a device may act.
    if (!S_ISREG(status.st_mode))
        return fail(KindOf(status.st_mode));
    // O_NONBLOCK keeps the open from hanging if a pipe took the name after stat, O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(ErrnoText(errno));
    // Swapped for something else between the look and the open.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(KindOf(status.st_mode));
    }
    if (status.st_size > maxSize) {
        ::close(fd);
        return fail(
            Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "larger than %1 bytes")).arg(maxSize));
    }
    QFile file;
    // QFile owns the descriptor only once this open succeeds, and then closes it on every return
    // below; on failure it is closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    // One byte more than allowed shows a file that grew after fstat: with maxSize 100, a file now
    // 150 bytes long yields 101 and is refused, while exactly 100 passes.
    bytes = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > maxSize) {
        bytes.clear();
        return fail(
            Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "larger than %1 bytes")).arg(maxSize));
    }
    return true;
}

bool WriteRegularFile(const QString &path, const QByteArray &bytes, QString *pProblem)
{
    const auto fail = [pProblem](const QString &problem) {
        if (pProblem)
            *pProblem = problem;
        return false;
    };
    const QString kind = NonRegularKind(path);
    if (!kind.isEmpty())
        return fail(kind);
    // The link's target is written, as QSaveFile does; its folder must be there.
    QFileInfo target(path);
    // Followed link by link, so a link to a missing file still gives the name to create. The cap
    // ends the walk should the links form a loop after the check above.
    for (int depth = 0; depth < 40 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    if (!QDir().mkpath(target.absolutePath()))
        return fail(Tr(QT_TRANSLATE_NOOP("roamhost::RegularFile", "its folder cannot be made")));
    // The bytes go to a temporary file that takes the target's place at commit; a return before
    // that leaves the old file as it was.
    QSaveFile file(target.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace roamhost

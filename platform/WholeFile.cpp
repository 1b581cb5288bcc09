// SPDX-License-Identifier: GPL-3.0-or-later
#include "WholeFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links in a row as the system itself follows.
constexpr int MaxLinks = 40;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The path with every link at its end followed, to the file the last one
// names (which may not exist). Empty when the links lead round.
QByteArray followLinks(QByteArray path)
{
    for (int links = 0; links <= MaxLinks; ++links) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), target, sizeof target);
        if (length < 0)
            return path; // not a link, or nothing there
        QByteArray next(target, length);
        if (!next.startsWith('/'))
            next = folderOf(path) + '/' + next;
        path = next;
    }
    return QByteArray();
}

// A file name beside the target for the document while it is written: of
// a fixed length, so that a target whose name is as long as the system
// takes still has one; hidden, in case the program is stopped meanwhile.
QByteArray temporaryBeside(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    return folder + ".quobelin-"
           + QByteArray::number(QRandomGenerator::global()->generate() | 0x80000000u, 36) + ".tmp";
}

// Gives the new file the owner, group and permission bits of the one it
// replaces as far as the writer may set them (see the header).
void keepAccess(int fd, const struct stat &old, TWholeFile &result)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    mode_t mode = old.st_mode & 0777;
    struct stat now {};
    const bool known = ::fstat(fd, &now) == 0;
    result.OldGroup = old.st_gid;
    result.NewGroup = known ? now.st_gid : old.st_gid;
    if (!known || now.st_gid != old.st_gid) {
        result.GroupKept = false;
        const mode_t group = (mode >> 3) & 07, others = mode & 07;
        mode = (mode & 0700) | ((group & others) << 3) | others;
    }
    (void)!::fchmod(fd, mode);
}

int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

int WriteWholeFile(const QString &path, const QByteArray &bytes, TWholeFile &result)
{
    result = TWholeFile();
    result.Written = path;
    const QByteArray target = followLinks(QFile::encodeName(path));
    if (target.isEmpty())
        return ELOOP;
    result.Written = QFile::decodeName(target);

    struct stat old {};
    result.Replaced = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryBeside(target);
        // Readable by the writer alone while it is written over a file that
        // may be private.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    result.Replaced ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int error = writeAll(fd, bytes);
    if (error == 0 && result.Replaced)
        keepAccess(fd, old, result);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        result.GroupKept = true;
        return error;
    }
    // The new name on the disk too.
    const int folderFd = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

QString GroupName(gid_t group)
{
    struct group entry {};
    struct group *found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(group, &entry, buffer, sizeof buffer, &found) == 0 && found && found->gr_name)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(group);
}

/*
 * Puts bytes on disk through the replaceable write and sync pair in Writing, which tests swap with
 * SetFileWriting. WriteAll and SyncAll return an errno. WriteWholeFile turns that errno into a
 * message and only renames its ".part" file over the target after the write, sync and close have
 * all succeeded.
 */
#include "core/FileWriting.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
long SystemWrite(int fd, const char *data, unsigned long size)
{
    return long(::write(fd, data, size));
}

const TFileWriting SystemWriting{SystemWrite, ::fsync};
const TFileWriting *Writing = &SystemWriting;
} // namespace

void SetFileWriting(const TFileWriting *writing)
{
    // A null pointer brings back the system's own calls.
    Writing = writing ? writing : &SystemWriting;
}

int WriteAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const long written = Writing->Write(fd, data, (unsigned long)left);
        // An interrupted call wrote nothing, so the same chunk is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // A write that takes nothing would loop forever; it is reported as a full disk.
        if (written == 0)
            return ENOSPC;
        // A short write moves on: with 10 bytes, if 4 go out, the next call sends the last 6.
        data += written;
        left -= written;
    }
    return 0;
}

int SyncAll(int fd)
{
    return Writing->Sync(fd) == 0 ? 0 : errno;
}

QString SystemCause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".part"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return QStringLiteral("Cannot create file \"%1\". %2").arg(nativePath, SystemCause(errno));
    int error = WriteAll(fd, bytes);
    if (error == 0)
        error = SyncAll(fd);
    // A failed close counts only when nothing failed before it, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error == 0)
        return QString();
    ::unlink(temporary.constData());
    return QStringLiteral("Cannot write file \"%1\". %2").arg(nativePath, SystemCause(error));
}

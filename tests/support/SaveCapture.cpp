#include "support/SaveCapture.h"
#include "core/Scheduler.h"
#include "core/FileWriting.h"
#include <QFile>
#include <QHash>
#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {
// One capture at a time: the write calls are plain functions.
struct TState {
    bool Full = false;
    int FailedWrites = 0;
    QHash<int, QByteArray> Open; // bytes written so far, by descriptor
    QList<TSaveCapture::TSave> Saves;
};
TState *State = nullptr;

// The file a descriptor writes to.
QString PathOf(int fd)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t size = ::readlink(link.constData(), target, sizeof target - 1);
    if (size <= 0)
        return QString();
    return QFile::decodeName(QByteArray(target, int(size)));
}

// A run log goes to "<path>.part" and is renamed once on the disk; the other files the program
// writes (the run's journal, the log file) meet the full disk as well but are not captured.
bool IsRunLog(int fd)
{
    return PathOf(fd).endsWith(QLatin1String(".part"));
}

long Write(int fd, const char *data, unsigned long size)
{
    const bool runLog = IsRunLog(fd);
    if (State->Full) {
        if (runLog)
            ++State->FailedWrites;
        State->Open.remove(fd);
        errno = ENOSPC;
        return -1;
    }
    const long written = long(::write(fd, data, size));
    if (written > 0 && runLog)
        State->Open[fd].append(data, written);
    return written;
}

int Sync(int fd)
{
    const int result = ::fsync(fd);
    if (result == 0 && IsRunLog(fd))
        State->Saves.append({PathOf(fd).chopped(5), State->Open.take(fd), TScheduler::Instance().Now()});
    return result;
}

constexpr TFileWriting Calls{Write, Sync};
} // namespace

TSaveCapture::TSaveCapture()
{
    Q_ASSERT(!State);
    State = new TState;
    SetFileWriting(&Calls);
}

TSaveCapture::~TSaveCapture()
{
    SetFileWriting(nullptr);
    delete State;
    State = nullptr;
}

void TSaveCapture::SetFull(bool full)
{
    State->Full = full;
}

bool TSaveCapture::Full() const
{
    return State->Full;
}

const QList<TSaveCapture::TSave> &TSaveCapture::Saves() const
{
    return State->Saves;
}

int TSaveCapture::FailedWrites() const
{
    return State->FailedWrites;
}

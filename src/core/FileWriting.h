#pragma once
#include <QByteArray>
#include <QString>

// How every file the program writes (run logs, journals, the log file, the trace, reports) reaches
// the disk: through a descriptor and the system's own calls, so that a failure is named in the
// system's own words ("No space left on device", "Permission denied") and never as an unknown error.

// The system calls that put the bytes on disk, replaceable so that tests can fill the disk up.
// Each returns what the system call returns and leaves errno set on failure.
struct TFileWriting {
    long (*Write)(int fd, const char *data, unsigned long size);
    int (*Sync)(int fd);
};
// nullptr restores the system's own calls.
void SetFileWriting(const TFileWriting *writing);

// Every byte to fd; 0 when done, else the errno of the failing call. A write that takes nothing
// counts as a full disk.
int WriteAll(int fd, const QByteArray &bytes);
// The file's bytes to the disk itself; 0 or the errno.
int SyncAll(int fd);
// The system's own words for an errno.
QString SystemCause(int error);

// Writes the file's bytes to path through a temporary file that replaces the old one only when
// every byte has reached the disk. A short or failed write, a failed sync or close is a failure
// and leaves the old file (or none) in place. Empty when written, else "Cannot create file ..." or
// "Cannot write file ..." with the cause.
QString WriteWholeFile(const QString &path, const QByteArray &bytes);

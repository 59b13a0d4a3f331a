#pragma once
#include <QString>

class QSqlDatabase;
class QSqlError;

// The history's tables, versioned in PRAGMA user_version and brought up to date in place: each
// numbered step upgrades version n - 1 to n inside one transaction, so a file is always at one version
// or the next, never in between. A file newer than this program knows is left alone.
int LatestHistoryVersion();
// The stored version, or -1 when it cannot be read (with the reason in error).
int HistoryVersion(QSqlDatabase &db, QString &error);
// Why a statement failed, in SQLite's own words (Qt's text adds its own "Unable to execute
// statement"), and a full disk in the system's words.
QString HistoryErrorCause(const QSqlError &error);
// What a failure means for the records still to write: nothing failed; a cause that passes by itself
// (another connection holds the file, the disk is full) and is waited out; a cause that lasts (not a
// database, read-only, a newer version) and turns the history off; a fault of the one record (a run
// already recorded), which goes without it.
enum class THistoryFault { None, Passing, Lasting, Record };
THistoryFault HistoryFaultOf(const QSqlError &error);
// Runs every step from the stored version to the latest; what failed, with the reason, when one fails.
THistoryFault MigrateHistory(QSqlDatabase &db, QString &error);
// Why a file of this stored version is refused.
QString NewerVersionText(int stored);

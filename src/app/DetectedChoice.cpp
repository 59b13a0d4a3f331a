/*
 * Keeps, for each heater serial number, the model caption the user picked when detection found
 * several candidates, in the user's INI settings under "detect/" plus the serial. It also holds
 * the dialog that asks for such a pick, as a function object that can be replaced.
 */
#include "app/DetectedChoice.h"
#include <QApplication>
#include <QInputDialog>
#include <QSettings>

namespace {
QSettings Settings()
{
    return {QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Thermoryx"), QStringLiteral("Thermoryx Diagnostic")};
}

QString KeyOf(const QString &serial)
{
    return QStringLiteral("detect/") + serial;
}
} // namespace

// A heater that did not state its serial number has no pick of its own to keep.
QString RememberedChoice(const QString &serial, const QStringList &candidates)
{
    if (serial.isEmpty())
        return QString();
    const QString kept = Settings().value(KeyOf(serial)).toString();
    // A kept pick that is no longer offered gives an empty string, the same as no pick. For
    // example, "Corva" kept but only "Hydrel-7" and "Hydrel-7S" offered.
    return candidates.contains(kept) ? kept : QString();
}

void RememberChoice(const QString &serial, const QString &caption)
{
    if (serial.isEmpty())
        return;
    Settings().setValue(KeyOf(serial), caption);
}

// One static function object is returned by reference, so a caller can assign a replacement and
// every later call uses it.
std::function<QString(const QStringList &, const QString &)> &AskModelChoice()
{
    static std::function<QString(const QStringList &, const QString &)> ask = [](const QStringList &candidates,
                                                                                 const QString &serial) {
        bool ok = false;
        const QString choice = QInputDialog::getItem(
            QApplication::activeWindow(), QStringLiteral("Detect model"),
            serial.isEmpty() ? QStringLiteral("The heater answers as each of these models. Which one is it?")
                             : QStringLiteral("Heater #%1 answers as each of these models. Which one is it?").arg(serial),
            candidates, 0,
            false, &ok);
        // A cancelled dialog leaves ok false and gives an empty string. The list is not editable,
        // so any other result is one of the candidates.
        return ok ? choice : QString();
    };
    return ask;
}

/*
 * Builds the table of models behind the product menu, each with a handler factory, an EDR summary
 * that fits a stored image to the fixed array its family's decoder takes, and functions that name
 * stages and faults. FindModel looks a caption up in that table. StageNames and FaultNameOf take a
 * model text that may join several captions with " / ", and use the first caption found that has
 * the needed function.
 */
#include "app/Models.h"
#include "current/CorvaMini.h"
#include "current/CurrentTables.h"
#include "current/EdrReport.h"
#include "current/Orvel.h"
#include "current/Zephal1.h"
#include "current/Zephal33New.h"
#include "legacy_air/AirEdrReport.h"
#include "legacy_air/CorvaOld.h"
#include "legacy_air/ZephalOld.h"
#include "legacy_liquid/Hydrel7.h"
#include "legacy_liquid/Hydrel7EdrReport.h"
#include "legacy_liquid/Hydrel7Tables.h"
#include "legacy_air/AirProduct.h"
#include <algorithm>

namespace {
// A stored image in the fixed-size form a family's decoder takes: cut to size, zero beyond its end.
template <size_t Size>
std::array<quint8, Size> Fixed(const QByteArray &image)
{
    // The braces zero the whole array, so every byte past the end of a short image reads 0.
    std::array<quint8, Size> fixed{};
    // Copies at most Size bytes: a 600-byte image fills 600 of 1024 bytes and leaves 424 zeros,
    // and a 2000-byte image keeps only its first 1024.
    std::copy_n(image.constBegin(), std::min<qsizetype>(image.size(), Size), fixed.begin());
    return fixed;
}

TEdrSummary CurrentHeaterSummary(const QByteArray &image)
{
    return HeaterEdrSummary(Fixed<1024>(image));
}

TEdrSummary Zephal1Summary(const QByteArray &image)
{
    return Zephal1EdrSummary(Fixed<1024>(image));
}

TEdrSummary CorvaMiniSummary(const QByteArray &image)
{
    return CorvaMiniEdrSummary(Fixed<1024>(image));
}

TEdrSummary Hydrel7Summary(const QByteArray &image)
{
    return Hydrel7::EdrSummary(Fixed<Hydrel7::EepromSize>(image));
}

// The legacy families name the codes they report; a code out of their range is named by its number.
QString AirStageName(int stage)
{
    // A code outside 0..255 never reaches the byte-sized table; such a code, and one the table
    // leaves empty or calls "Unknown", becomes "stage N", e.g. 300 gives "stage 300".
    const QString name = stage >= 0 && stage <= 255 ? TAirProduct::StageText(quint8(stage)) : QString();
    return name.isEmpty() || name == QLatin1String("Unknown") ? QStringLiteral("stage %1").arg(stage) : name;
}

QString Hydrel7StageName(int stage)
{
    const QString name = stage >= 0 && stage <= 255 ? Hydrel7::StageText(quint8(stage)) : QString();
    return name.isEmpty() || name == QLatin1String("Unknown") ? QStringLiteral("stage %1").arg(stage) : name;
}

// A family's fault table for the codes a heater reports (one byte); nothing for "Unknown" or a code
// the table leaves unnamed.
std::function<QString(int)> FaultTable(QString (*name)(quint8))
{
    // The lambda keeps the function pointer, so each model's FaultName calls its own family's
    // table.
    return [name](int code) {
        const QString text = code >= 0 && code <= 255 ? name(quint8(code)) : QString();
        // A name that is only "-", "Unknown" or the code's own digits (a table naming code 7 as
        // "7") counts as no name and gives an empty string.
        return text == QLatin1String("Unknown") || text == QLatin1String("-") || text == QString::number(code) ? QString() : text;
    };
}

// Puts the current family's fault names in the plain-function form that FaultTable takes.
QString CurrentFaultTable(quint8 code)
{
    return CurrentFaultName(code);
}
} // namespace

std::vector<TModel> &Models()
{
    // Built once, on the first call, and returned by reference, so a test's change to an entry
    // holds for every later lookup. Zephal-33 [new rev.] and Hydrel-7S share one summary and one
    // fault table.
    static std::vector<TModel> models = {
        {QStringLiteral("N141"), QStringLiteral("Corva-mini"), QStringLiteral("TCorvaMini"), [] { return new TCorvaMini; },
         CorvaMiniSummary, CurrentStageName, FaultTable(CorvaMiniFaultName)},
        {QStringLiteral("N21"), QStringLiteral("Zephal-1"), QStringLiteral("TZephal1"), [] { return new TZephal1; },
         Zephal1Summary, CurrentStageName, FaultTable(Zephal1FaultName)},
        {QStringLiteral("N41"), QStringLiteral("Zephal-3/-33/-6 [old rev.]"), QStringLiteral("TZephalOld"), [] { return new TZephalOld; },
         AirEdrSummary, AirStageName, FaultTable(TAirProduct::FaultName)},
        {QStringLiteral("N4"), QStringLiteral("Zephal-33 [new rev.]"), QStringLiteral("TZephal33new"), [] { return new TZephal33new; },
         CurrentHeaterSummary, CurrentStageName, FaultTable(CurrentFaultTable)},
        {QStringLiteral("Hydrel71"), QStringLiteral("Hydrel-7"), QStringLiteral("THydrelOld"), [] { return new THydrelOld; },
         Hydrel7Summary, Hydrel7StageName, FaultTable(Hydrel7::FaultText)},
        {QStringLiteral("Hydrel7S1"), QStringLiteral("Hydrel-7S"), QStringLiteral("TOrvel"), [] { return new TOrvel; },
         CurrentHeaterSummary, CurrentStageName, FaultTable(CurrentFaultTable)},
        {QStringLiteral("NCorva1"), QStringLiteral("Corva"), QStringLiteral("TCorvaOld"), [] { return new TCorvaOld; },
         AirEdrSummary, AirStageName, FaultTable(TAirProduct::FaultName)},
    };
    return models;
}

const TModel *FindModel(const QString &caption)
{
    // A linear scan in table order; the first exact caption match wins.
    for (const TModel &model : Models())
        if (model.Caption == caption)
            return &model;
    return nullptr;
}

QString StageNames(const QString &model, const QString &stages)
{
    // found is assigned inside the loop condition; the loop stops at the first caption that is
    // known and has a StageName, e.g. "Hydrel-7S / Zephal-1" uses Hydrel-7S.
    const TModel *found = nullptr;
    for (const QString &caption : model.split(QStringLiteral(" / ")))
        if ((found = FindModel(caption.trimmed())) && found->StageName)
            break;
    // After the loop, found may point to a model with no StageName, so this is checked again; in
    // either case the stage text comes back unchanged.
    if (!found || !found->StageName)
        return stages;
    QStringList names;
    // Empty pieces are dropped: "0, 1, , 2" gives three codes.
    for (const QString &code : stages.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const int stage = code.trimmed().toInt(&number);
        // A piece that is not a number is kept as its trimmed text.
        const QString name = number ? found->StageName(stage) : code.trimmed();
        // Keeps the first time each name appears: "0, 1, 1, 2" gives three names in that order.
        if (!names.contains(name))
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

QString FaultNameOf(const QString &model, int code)
{
    // The first known caption with a FaultName decides, even when it has no name for the code;
    // later captions are not tried.
    for (const QString &caption : model.split(QStringLiteral(" / ")))
        if (const TModel *found = FindModel(caption.trimmed()); found && found->FaultName)
            return found->FaultName(code);
    return QString();
}

/*
 * Joins the serial's parts, zero-padded to two and seven digits.
 */
#include "product/LineProbe.h"

QString ProbeSerialText(quint32 high, quint32 low)
{
    return QString::number(high).rightJustified(2, QLatin1Char('0')) + QString::number(low).rightJustified(7, QLatin1Char('0'));
}

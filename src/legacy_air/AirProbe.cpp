#include "legacy_air/AirProbe.h"
#include "legacy_air/AirFrame.h"
#include "legacy_air/AirModel.h"

namespace {

constexpr quint8 SerialHigh = 56, SerialLow = 57, Version = 4;

QByteArray Ask(TProbeLine &line, quint8 code)
{
    return line.Ask(AirRequest(code), [](QByteArray &bytes) {
        const TAirCutResult cut = CutAirAnswer(bytes, false, {});
        return cut.Kind == TAirCut::Answer ? cut.Bytes : QByteArray();
    });
}

quint32 Word(const QByteArray &answer)
{
    return quint32(quint8(answer[1])) << 8 | quint8(answer[2]);
}

} // namespace

TLineProbe CommandQueueProbe()
{
    return {[](TProbeLine &line, TProbeFinding &finding) {
        line.SetSpeed(TBaudRate::Br2400);
        // Such a heater answers its serial number the same way every time; line noise or another
        // heater's bytes that happen to pass the sum do not, twice alike.
        const QByteArray high = Ask(line, SerialHigh);
        if (high.isEmpty() || Ask(line, SerialHigh) != high)
            return false;
        const QByteArray low = Ask(line, SerialLow);
        Ask(line, Version);
        const quint32 rawHigh = Word(high);
        const quint32 rawLow = low.isEmpty() ? 0 : Word(low);
        finding.Serial = ProbeSerialText(rawHigh / 256, (rawHigh % 256) * 65536 + rawLow);
        finding.Candidates = {CorvaOldModel().ModelName, ZephalOldModel().ModelName};
        return true;
    }};
}

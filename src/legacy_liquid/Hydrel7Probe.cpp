/*
 * Finds the ten-byte liquid heater by asking its serial number and version at 1200 baud; a serial
 * reply names the single candidate and supplies the serial text.
 */
#include "legacy_liquid/Hydrel7Probe.h"
#include "legacy_liquid/Hydrel7.h"
#include "legacy_liquid/Hydrel7Frame.h"

namespace {

QByteArray Ask(TProbeLine &line, quint8 code)
{
    return line.Ask(Hydrel7::BuildRequest(code), [code](QByteArray &bytes) {
        QByteArray answer;
        Hydrel7::ExtractFrames(bytes, [&answer, code](const QByteArray &frame) {
            // Only the first frame with the reply flag and the code asked is kept; status messages
            // and other replies are consumed and passed over.
            if (answer.isEmpty() && (quint8(frame[1]) & Hydrel7::ReplyFlag) && quint8(frame[4]) == code)
                answer = frame;
        });
        return answer;
    });
}

} // namespace

TLineProbe TenByteProbe()
{
    return {[](TProbeLine &line, TProbeFinding &finding) {
        line.SetSpeed(TBaudRate::Br1200);
        const QByteArray serial = Ask(line, Hydrel7::SerialNumberCode);
        if (serial.isEmpty())
            return false;
        Ask(line, Hydrel7::VersionCode);
        const quint32 low = quint32(quint8(serial[6])) << 16 | quint32(quint8(serial[7])) << 8 | quint8(serial[8]);
        finding.Serial = ProbeSerialText(quint8(serial[5]), low);
        finding.Candidates = {THydrelOld::Caption()};
        return true;
    }};
}

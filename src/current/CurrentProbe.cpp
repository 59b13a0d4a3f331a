#include "current/CurrentProbe.h"
#include "current/CurrentFrame.h"
#include "current/CurrentModel.h"
#include "current/CurrentProduct.h"
#include "product/ReadingRanges.h"
#include <QList>

namespace {

constexpr quint8 SerialRequest = 4, VersionRequest = 6, StreamSwitch = 7, StatusAnswer = 1;
// Long enough to hear one status answer of a heater that streams once a second.
constexpr int StatusWaitMs = 1100;
constexpr int ListenStepMs = 50;
// The gap after each wake-up pair, as the pre-heater's handler leaves it.
constexpr int WakeUpGapMs = 250;

using TModels = QList<const TCurrentModel *>;

TModels Family()
{
    return {&Hydrel7SModel(), &Zephal33NewModel(), &Zephal1Model(), &CorvaMiniModel()};
}

TModels AwakeAt(TBaudRate rate)
{
    TModels models;
    for (const TCurrentModel *model : Family())
        if (model->BaudRate == rate && model->WakeUpPairs.isEmpty())
            models << model;
    return models;
}

int PayloadLength(const QByteArray &frame)
{
    return quint8(frame[2]);
}

// The payload length each layout states its identity in.
int SerialBytes(const TCurrentModel &model)
{
    return model.Serial == TSerialLayout::TwoByteHigh ? 5 : 4;
}

int VersionBytes(const TCurrentModel &model)
{
    return model.Version == TVersionLayout::FiveBytes ? 5 : 4;
}

quint32 BigEndian(const QByteArray &frame, int offset, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | (offset + i < frame.size() ? quint8(frame[offset + i]) : 0);
    return value;
}

// The first frame of this command cut from the bytes; other frames (a status stream) are passed over.
QByteArray TakeFrame(QByteArray &bytes, quint8 command)
{
    QByteArray answer;
    ExtractCurrentFrames(bytes, [&answer, command](const QByteArray &frame) {
        if (answer.isEmpty() && quint8(frame[4]) == command)
            answer = frame;
    });
    return answer;
}

QByteArray AskFramed(TProbeLine &line, quint8 command)
{
    return line.Ask(BuildCurrentFrame(3, 0, command, {}), [command](QByteArray &bytes) { return TakeFrame(bytes, command); });
}

// Waits for a status answer, starting from what was heard already.
QByteArray HearStatus(TProbeLine &line, QByteArray heard)
{
    for (int waited = 0;; waited += ListenStepMs) {
        const QByteArray status = TakeFrame(heard, StatusAnswer);
        if (!status.isEmpty() || waited >= StatusWaitMs)
            return status;
        heard += line.Listen(ListenStepMs);
    }
}

// One status answer of a heater that does not stream yet: the stream is switched on for it and off
// again, so the heater is left as it was found.
QByteArray AskStatus(TProbeLine &line)
{
    line.Send(BuildCurrentFrame(3, 0, StreamSwitch, Payload({1})));
    const QByteArray status = HearStatus(line, {});
    line.Send(BuildCurrentFrame(3, 0, StreamSwitch, Payload({0})));
    return status;
}

// The models whose identity layout the answers have: a model that states exactly these lengths is
// the one; an answer longer than a layout (a heater may send more than is read) fits it too, so
// several may stay; a shorter one fits none.
TModels ByLayout(const TModels &models, const QByteArray &serial, const QByteArray &version)
{
    TModels exact, reaching;
    for (const TCurrentModel *model : models) {
        const bool versionKnown = !version.isEmpty();
        if (PayloadLength(serial) < SerialBytes(*model) || (versionKnown && PayloadLength(version) < VersionBytes(*model)))
            continue;
        reaching << model;
        if (PayloadLength(serial) == SerialBytes(*model) && (!versionKnown || PayloadLength(version) == VersionBytes(*model)))
            exact << model;
    }
    return exact.isEmpty() ? reaching : exact;
}

// The models whose supply and flame readings of the status answer are ones a heater can have; a
// reading the answer does not reach is no evidence either way. When the status fits none, the
// layout's models stay for the technician to pick: a heater with a flat battery still answers.
TModels ByStatus(const TModels &models, const QByteArray &status)
{
    if (status.isEmpty())
        return models;
    TModels fitting;
    for (const TCurrentModel *model : models) {
        const std::optional<double> supply = TCurrentProduct::StatusSupply(status, *model);
        const std::optional<double> flame = TCurrentProduct::StatusFlame(status, *model);
        if ((!supply || SupplyIsPlausible(*supply)) && (!flame || FlameIsPlausible(*flame)))
            fitting << model;
    }
    return fitting.isEmpty() ? models : fitting;
}

bool Name(const TModels &models, const QByteArray &serial, TProbeFinding &finding)
{
    if (models.isEmpty())
        return false;
    for (const TCurrentModel *model : models)
        finding.Candidates << model->Caption;
    if (!serial.isEmpty()) {
        const int highBytes = models.first()->Serial == TSerialLayout::TwoByteHigh ? 2 : 1;
        finding.Serial = ProbeSerialText(BigEndian(serial, 5, highBytes), BigEndian(serial, 5 + highBytes, 3));
    }
    return true;
}

// The identity of a heater that talks at the line's present speed, judged with its status answer
// (asked for when none was heard).
bool Identify(TProbeLine &line, const TModels &models, QByteArray status, TProbeFinding &finding)
{
    const QByteArray serial = AskFramed(line, SerialRequest);
    if (serial.isEmpty())
        return false;
    const QByteArray version = AskFramed(line, VersionRequest);
    if (status.isEmpty())
        status = AskStatus(line);
    return Name(ByStatus(ByLayout(models, serial, version), status), serial, finding);
}

} // namespace

TLineProbe CurrentStreamingProbe()
{
    return {[](TProbeLine &line, TProbeFinding &finding) {
        line.SetSpeed(TBaudRate::Br2400);
        QByteArray heard = line.Listen(StatusWaitMs);
        bool framed = false;
        QByteArray status;
        ExtractCurrentFrames(heard, [&](const QByteArray &frame) {
            framed = true;
            if (status.isEmpty() && quint8(frame[4]) == StatusAnswer)
                status = frame;
        });
        if (!framed)
            return false;
        // A heater that streams but does not answer its identity requests is named by its status alone.
        const TModels models = AwakeAt(TBaudRate::Br2400);
        return Identify(line, models, status, finding) || Name(ByStatus(models, status), {}, finding);
    }};
}

TLineProbe CurrentFramedProbe(TBaudRate rate)
{
    return {[rate](TProbeLine &line, TProbeFinding &finding) {
        line.SetSpeed(rate);
        return Identify(line, AwakeAt(rate), {}, finding);
    }};
}

TLineProbe CurrentWakeUpProbe()
{
    return {[](TProbeLine &line, TProbeFinding &finding) {
        for (const TCurrentModel *model : Family()) {
            if (model->WakeUpPairs.isEmpty())
                continue;
            line.SetSpeed(TBaudRate::Br2400);
            for (const QByteArray &pair : model->WakeUpPairs) {
                line.Send(pair);
                line.Listen(WakeUpGapMs);
            }
            line.SetSpeed(model->BaudRate);
            if (Identify(line, {model}, {}, finding))
                return true;
        }
        return false;
    }};
}

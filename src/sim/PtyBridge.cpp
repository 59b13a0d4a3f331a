#include "sim/PtyBridge.h"
#include "core/Errors.h"
#include "sim/HeaterSimulator.h"
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
qint32 BitsPerSecond(speed_t speed)
{
    switch (speed) {
    case B50: return 50;
    case B75: return 75;
    case B110: return 110;
    case B134: return 134;
    case B150: return 150;
    case B200: return 200;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B1800: return 1800;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

[[noreturn]] void Fail(const char *what)
{
    throw Exception(QStringLiteral("pseudo-terminal: %1 failed: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))));
}
} // namespace

TPtyBridge::TPtyBridge(THeaterSimulator *simulator, QObject *parent) : QObject(parent), Simulator(simulator)
{
    Master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (Master < 0)
        Fail("posix_openpt");
    if (grantpt(Master) != 0 || unlockpt(Master) != 0)
        Fail("unlockpt");
    Path = QString::fromLocal8Bit(ptsname(Master));
    SlaveKeeper = ::open(ptsname(Master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (SlaveKeeper < 0)
        Fail("open");
    // Raw from the start: no echo, no line editing, every byte (0, 17, 19 too) passed as it is.
    termios raw{};
    tcgetattr(SlaveKeeper, &raw);
    cfmakeraw(&raw);
    tcsetattr(SlaveKeeper, TCSANOW, &raw);

    Simulator->Send = [this](const QByteArray &bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(Master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break; // nobody reads fast enough: the rest is lost, as on a real line
            done += n;
        }
    };
    FollowLineSpeed();
    Notifier = new QSocketNotifier(Master, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &TPtyBridge::ReadFromProgram);
}

TPtyBridge::~TPtyBridge()
{
    Simulator->Send = nullptr;
    delete Notifier;
    ::close(SlaveKeeper);
    ::close(Master);
}

void TPtyBridge::FollowLineSpeed()
{
    // The terminal settings belong to the pseudo-terminal, not to one descriptor: what the program set
    // on its side reads back through the descriptor kept open here.
    termios line{};
    if (tcgetattr(SlaveKeeper, &line) != 0)
        return;
    const qint32 speed = BitsPerSecond(cfgetospeed(&line));
    // A speed the bridge cannot name changes nothing the simulator could use.
    if (speed == 0 || speed == ToldSpeed)
        return;
    ToldSpeed = speed;
    Simulator->LineBaudRateChanged(speed);
}

void TPtyBridge::ReadFromProgram()
{
    FollowLineSpeed();
    char buffer[4096];
    const ssize_t n = ::read(Master, buffer, sizeof buffer);
    if (n > 0)
        Simulator->Receive(QByteArray(buffer, n));
}

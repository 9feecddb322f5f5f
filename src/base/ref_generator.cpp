#include "base/ref_generator.h"

#include "platform/clock.h"

#include <QRandomGenerator>

#include <algorithm>

namespace quelmo {
namespace {

struct ReferenceParts
{
    QString year;
    QString time;
    QChar random;
};

// Reads the clock once. The time part has at most `timeDigits` characters (fewer only when the
// epoch milliseconds are that small).
ReferenceParts drawParts(int timeDigits)
{
    const QDateTime now = currentDateTime();
    ReferenceParts parts;
    parts.year = QString::number(now.date().year()).mid(2);

    const qint64 base = referenceAlphabet.size();
    qint64 t = now.toMSecsSinceEpoch();
    while (t > 0 && parts.time.size() < timeDigits) {
        parts.time.append(referenceAlphabet[t % base]);
        t /= base;
    }
    std::reverse(parts.time.begin(), parts.time.end());

    parts.random = referenceAlphabet[QRandomGenerator::system()->bounded(static_cast<int>(base))];
    return parts;
}

} // namespace

QString ReservationRefGenerator::generate()
{
    const ReferenceParts parts = drawParts(4);
    return parts.year + u'-' + parts.time + u'-' + parts.random;
}

QString TaskRefGenerator::generate()
{
    const ReferenceParts parts = drawParts(3);
    return QStringLiteral("TSK-") + parts.year + parts.time + parts.random;
}

} // namespace quelmo

/*
 * Turns the stop times of an imported trip into a timed script of key presses. The times are first
 * repaired into a sequence that never goes back, then shifted and scaled from the day's clock to
 * the run's, and written out as text. While the presses are laid down, the closest two departures
 * are tracked, which decides whether a note is added.
 */
#include "gtfs/RunPlan.h"

#include <cmath>
#include <vector>

namespace gtfs {

namespace {

// Hours are not wrapped at 24, so a trip past midnight keeps its service day: 90600 gives
// 25:10:00.
QString clock(qint32 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Each stop's departure (its arrival where it has none), in seconds of the service day. A stop
// without either takes its place between the times around it; stops that share one time (a timetable
// in whole minutes) are spread evenly up to the next later time, as the bus passes them.
std::vector<double> departures(const ImportResult &r)
{
    const size_t n = r.times.size();
    std::vector<double> t(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const StopClock &c = r.times[i];
        // Both fields are checked, so a malformed arrival is refused even beside a good departure.
        for (qint32 v : {c.departure, c.arrival})
            if (v == -2)
                throw Refusal(
                    QStringLiteral("stop_times.txt:%1: 時刻が H:MM:SS ではありません（--run には要ります）")
                        .arg(c.line));
        const qint32 v = c.departure >= 0 ? c.departure : c.arrival;
        if (i + 1 == n && c.arrival >= 0)
            t[i] = c.arrival; // the terminal: its arrival
        else
            t[i] = v;
    }
    // Both ends must be known because the stops between are interpolated from them; testing n
    // first keeps front() and back() off an empty vector.
    if (n == 0 || t.front() < 0 || t.back() < 0)
        throw Refusal(QStringLiteral("便 %1 の最初か最後の停留所に時刻がありません（--run には要ります）")
                          .arg(r.tripId));
    // Never back in time.
    double known = t.front();
    for (size_t k = 1; k < n; ++k)
        if (t[k] >= 0)
            known = t[k] = qMax(t[k], known);
    // From each time to the next later one (or the terminal), the stops between are spread evenly.
    size_t i = 0;
    // Unknown times are still -1 here and so are passed over just like equal ones. With 60, 60,
    // -1, 120, i = 0 and j = 3, and the middle stops become 80 and 100.
    while (i + 1 < n) {
        size_t j = i + 1;
        while (j + 1 < n && !(t[j] > t[i]))
            ++j;
        for (size_t k = i + 1; k < j; ++k)
            t[k] = t[i] + (t[j] - t[i]) * static_cast<double>(k - i) / static_cast<double>(j - i);
        i = j;
    }
    return t;
}

} // namespace

QString runTime(double seconds)
{
    // Rounding to milliseconds comes before the split, so 59.9996 becomes 1:00 and not 0:60.
    const qint64 ms = std::llround(seconds * 1000);
    const qint64 whole = ms / 1000;
    QString text = whole >= 3600
                       ? QStringLiteral("%1:%2:%3")
                             .arg(whole / 3600)
                             .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(whole % 60, 2, 10, QLatin1Char('0'))
                       : QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    if (ms % 1000 != 0)
        text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

RunPlan makeRun(const ImportResult &r, int routeNumber, double speed)
{
    const std::vector<double> day = departures(r);
    const size_t n = day.size();
    RunPlan plan;
    // Speed divides and so must be above zero. At speed 2, a stop 60 s after the first is pressed
    // at 15 + 30 = 45.
    const auto at = [&](size_t i) { return kRunFirstDeparture + (day[i] - day.front()) / speed; };
    QStringList lines;
    lines << QStringLiteral("# 系統 %1: %2 パターン %3、便 %4（%5 発）、hy3 gtfs import --run で作成")
                 .arg(routeNumber)
                 .arg(r.routeName)
                 .arg(r.patternNumber)
                 .arg(r.tripId, clock(static_cast<qint32>(day.front())));
    lines
        << QStringLiteral("# 時刻表の %1 倍の速さ。A（送り）が次の停留所を放送して表示を進めます").arg(speed);
    lines << QStringLiteral("# 系統設定はテンキーで（テンキーが前にあるとき）");
    // Each digit is a key of its own: route 12 gives "R 1 2 S 1 Enter".
    QString keys = QStringLiteral("R");
    for (const QChar c : QString::number(routeNumber))
        keys += QLatin1Char(' ') + c;
    keys += QStringLiteral(" S 1 Enter");
    const auto press = [&](double t, const QString &what) {
        lines << QStringLiteral("%1  %2").arg(runTime(t), -10).arg(what);
    };
    press(kRunRouteSetting, keys);
    lines << QStringLiteral("# あいさつ");
    press(kRunGreeting, QStringLiteral("A"));
    double last = kRunGreeting;
    plan.shortestGap = -1;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double t = at(i);
        // The remark shows timetable time, the press below it run time; spread times can be
        // fractional, hence the floor.
        lines << QStringLiteral("# %1 %2 発 → %3")
                     .arg(clock(static_cast<qint32>(std::floor(day[i]))),
                          r.stopNames.value(static_cast<qsizetype>(i)),
                          r.stopNames.value(static_cast<qsizetype>(i + 1)));
        press(t, QStringLiteral("A"));
        // The wait from the greeting to the first departure is not counted, so with fewer than
        // three stops the gap stays -1.
        if (i > 0 && (plan.shortestGap < 0 || t - last < plan.shortestGap))
            plan.shortestGap = t - last;
        plan.pressTimes << t;
        last = t;
    }
    // The later bound wins: a last press at 45 and an arrival at 47 give max(52, 55) = 55.
    plan.end = qMax(at(n - 1) + kRunEndAfterArrival, last + kRunEndAfterLastPress);
    lines << QStringLiteral("# %1 %2 着（終点）")
                 .arg(clock(static_cast<qint32>(day.back())),
                      r.stopNames.value(static_cast<qsizetype>(n - 1)));
    press(plan.end, QStringLiteral("end"));
    plan.text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // A gap of -1 means none was measured and must not raise the note.
    if (plan.shortestGap >= 0 && plan.shortestGap < kRunShortGap)
        plan.notes
            << QStringLiteral(
                   "押す間隔の最短は %1 秒です。放送が次の放送で切れることがあります（--speed を小さく）")
                   .arg(plan.shortestGap, 0, 'f', 1);
    return plan;
}

} // namespace gtfs

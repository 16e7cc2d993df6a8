/*
 * Turns a decoded route file image into Japanese findings and a verdict. The checks run from the
 * size and stop count, through missing or extra bytes, to fares, tickets, sections and names. None
 * of them returns early, so one run reports the faults together. A local flag starts as whether
 * the count field was complete, and later checks can only clear it. Fares and ticket numbers are
 * reported without touching that flag.
 */
#include "hy3/RouteCheck.h"

#include "hy3/RouteCsv.h"
#include "hy3/TicketPaging.h"
#include "platform/Cp932.h"

#include <limits>

namespace hy3 {

namespace {
constexpr int kFareColumns = 23;
constexpr int kHighestSection = 300;
} // namespace

CheckReport checkRoute(const route::FileImage &image)
{
    CheckReport report;
    QStringList &out = report.lines;
    const int count = image.count;
    bool sound = image.countComplete;

    out << QStringLiteral("ファイルの大きさ: %1 バイト").arg(image.size);
    QString countLine = QStringLiteral("停留所の数: %1").arg(count);
    if (!image.countComplete)
        countLine +=
            QStringLiteral("（ファイルが 2 バイトに足りません。足りないバイトは 0 として読まれます）");
    out << countLine;

    // The branches exclude each other, so -32768 must be tested before the general negative case,
    // which would otherwise take it and hide the overflow message.
    if (count == 0) {
        out << QStringLiteral("停留所がありません。系統設定は「データの数が0」として断ります");
        sound = false;
    } else if (count == std::numeric_limits<qint16>::min()) {
        out << QStringLiteral("停留所の数 -32768 は系統設定でオーバーフローになります");
        sound = false;
    } else if (count < 0) {
        out << QStringLiteral("停留所の数が負です。系統設定はどの区間も断ります");
        sound = false;
    } else if (count > route::kMaxStops) {
        out << QStringLiteral("停留所が %1 を超えています。系統設定は %2 番目の停留所で失敗します（初めの %1 "
                              "件が残ります）")
                   .arg(route::kMaxStops)
                   .arg(route::kMaxStops + 1);
        sound = false;
    }

    // A zero or negative count promises no stops, so only a positive one can be cut short.
    if (count > 0 && image.truncated()) {
        out << QStringLiteral("ファイルが途中で終わっています: 完全な停留所は %1 件（%2 件のうち）。"
                              "足りない分は空の名前と 0 として読まれます")
                   .arg(image.completeStops)
                   .arg(count);
        sound = false;
    }
    // A negative count is shown as 0 stops here, since every byte after the count is then surplus.
    if (image.trailingBytes > 0) {
        out << QStringLiteral("停留所 %1 件の後に余分な %2 バイトがあります（読まれません）")
                   .arg(qMax(count, 0))
                   .arg(image.trailingBytes);
        sound = false;
    }

    // fareStop stays 0 until a fare above 0 is found. The strict comparison keeps the first stop
    // and column when fares tie, and column index 0 is left out of the search.
    int fareStop = 0;
    int fareColumn = 0;
    for (size_t i = 0; i < image.stops.size(); ++i)
        for (int k = 1; k <= kFareColumns; ++k)
            if (image.stops[i].columns[static_cast<size_t>(k)] > report.highestFare) {
                report.highestFare = image.stops[i].columns[static_cast<size_t>(k)];
                fareStop = static_cast<int>(i) + 1;
                fareColumn = k;
            }
    if (fareStop > 0)
        out << QStringLiteral("最高運賃（列 1～%1）: %2（停留所 %3「%4」の列 %5）")
                   .arg(kFareColumns)
                   .arg(report.highestFare)
                   .arg(fareStop)
                   .arg(platform::fromCp932(image.stops[static_cast<size_t>(fareStop - 1)].nameBytes))
                   .arg(fareColumn);
    else if (!image.stops.empty())
        out << QStringLiteral("運賃（列 1～%1）はすべて 0 以下です").arg(kFareColumns);

    // The maximum starts from 0, so negative ticket numbers are never reported.
    for (const route::FileStop &stop : image.stops)
        report.highestTicket = qMax<int>(report.highestTicket, stop.ticketNumber);
    out << ticketPagingNote(report.highestTicket);

    // Route setting takes sections 1..300 and refuses one that is not below the count.
    report.firstRefusedSection = count >= route::kMaxStops ? 0 : qMax(count, 1);
    // With count 120, if below kMaxStops, sections 120 to 300 are refused and 119 is the last
    // usable one. Counts of 1 or less give 1, which refuses them all.
    if (report.firstRefusedSection == 0)
        out << QStringLiteral("系統設定で断られる区間: なし");
    else if (report.firstRefusedSection == 1)
        out << QStringLiteral("系統設定で断られる区間: 1～%1（すべて）").arg(kHighestSection);
    else if (report.firstRefusedSection == kHighestSection)
        out << QStringLiteral("系統設定で断られる区間: %1（区間は %2 まで使えます）")
                   .arg(kHighestSection)
                   .arg(kHighestSection - 1);
    else
        out << QStringLiteral("系統設定で断られる区間: %1～%2（区間は %3 まで使えます）")
                   .arg(report.firstRefusedSection)
                   .arg(kHighestSection)
                   .arg(report.firstRefusedSection - 1);
    // A count of 1 passes the count checks above, yet leaves no usable section.
    if (count == 1)
        sound = false;

    // Such a name clears the verdict even when the stop data is otherwise complete, because a CSV
    // round trip would change its bytes.
    for (int n : inexactNames(image.stops)) {
        out << QStringLiteral(
                   "停留所 %1 の名前のバイトは CSV に書き出すと元に戻りません（CP932 として正しくないか、"
                   "同じ文字の別の符号です）")
                   .arg(n);
        sound = false;
    }

    report.sound = sound;
    out << (sound ? QStringLiteral("問題はありません") : QStringLiteral("問題があります"));
    return report;
}

} // namespace hy3

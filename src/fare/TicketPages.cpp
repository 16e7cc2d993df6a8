/*
 * Works out how ticket numbers are spread over pages of cells and how each is labelled. The page
 * count and the number in a cell share the same upper limit, the smaller of the largest ticket and
 * the last column, so they agree on where the pages end. The functions keep no state.
 */
#include "fare/TicketPages.h"

#include "fare/FareLogic.h"

#include <algorithm>

namespace fare {

QString fullWidthNumber(int k, bool zeroPad)
{
    QString text = zeroPad ? QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0')) : QString::number(k);
    if (k < 0 && zeroPad)
        text = QStringLiteral("-%1").arg(-k, 2, 10, QLatin1Char('0'));
    for (QChar &c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(static_cast<char16_t>(0xFF10 + (c.unicode() - u'0')));
    }
    return text;
}

QString ticketlessText(int style)
{
    switch (style) {
    case 2:
    case 3: return QStringLiteral("な し");
    case 4:
    case 5: return QStringLiteral("無 券");
    case 6:
    case 7: return QStringLiteral("券なし");
    case 8:
    case 9: return QStringLiteral("券無し");
    default: return QString();
    }
}

int largestTicketNumber(const route::RouteState &route)
{
    int largest = 0;
    // The clamp keeps the loop inside the table whatever StopCount holds.
    const int count = std::clamp<int>(route.StopCount, 0, route::kMaxStops);
    for (int e = 1; e <= count; ++e)
        largest = std::max<int>(largest, route.table[static_cast<std::size_t>(e)].TicketNumber);
    return largest;
}

int ticketPageCount(int largest, bool paging)
{
    if (!paging || largest <= kDegitCellCount)
        return 1;
    // Rounds up: 60 tickets give (60 + 22) / 23 = 3 pages.
    const int reach = std::min(largest, route::kColumnCount);
    return (reach + kDegitCellCount - 1) / kDegitCellCount;
}

int ticketNumberOnPage(int page, int cell, int largest)
{
    // Bounding the page also keeps the multiplication below from overflowing.
    if (page < 1 || cell < 1 || cell > kDegitCellCount || page > route::kColumnCount)
        return 0;
    const int ticket = (page - 1) * kDegitCellCount + cell;
    return ticket <= std::min(largest, route::kColumnCount) ? ticket : 0;
}

std::optional<QString> ticketLabel(qint16 style, bool zeroPad, int ticket)
{
    if (style < 0 || style > 11 || ticket < 1)
        return std::nullopt;
    if (style == 0)
        return fullWidthNumber(ticket, zeroPad);
    if (style == 1)
        return fullWidthNumber(ticket - 1, zeroPad);
    // Styles 10 and 11 return an empty text here, which is still a label, unlike nullopt.
    if (ticket == 1)
        return ticketlessText(style);
    return fullWidthNumber(style % 2 == 0 ? ticket - 1 : ticket, zeroPad);
}

int ticketPageAt(qint64 msShown, int pageMs, int pageCount)
{
    if (pageCount <= 1 || pageMs <= 0 || msShown < 0)
        return 1;
    // With 5000 ms pages and three of them, 12000 ms gives page 3 and 15000 ms page 1 again.
    return static_cast<int>((msShown / pageMs) % pageCount) + 1;
}

} // namespace fare

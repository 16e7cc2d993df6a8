/*
 * Splits ticket numbers into pages of kBoardFareCells and words the note about them, which uses
 * the same pages so that text and ranges agree.
 */
#include "hy3/TicketPaging.h"

namespace hy3 {

QStringList ticketPages(int highestTicket)
{
    QStringList pages;
    // A highest ticket of 50 gives 1～23, 24～46 and 47～50, qMin cutting the last page short. Zero
    // or less gives no pages.
    for (int first = 1; first <= highestTicket; first += kBoardFareCells)
        pages << QStringLiteral("%1～%2").arg(first).arg(qMin(first + kBoardFareCells - 1, highestTicket));
    return pages;
}

QStringList ticketPagingNote(int highestTicket)
{
    // Exactly 23 still fits; an empty list adds no line to the caller's report.
    if (highestTicket <= kBoardFareCells)
        return {};
    return {QStringLiteral("整理券番号が %1 まであり、表示器の運賃欄 %2 を超えています。"
                           "そのままでは %3～%1 番の運賃は表示されません")
                .arg(highestTicket)
                .arg(kBoardFareCells)
                .arg(kBoardFareCells + 1),
            QStringLiteral("表示器の右クリックメニューで「整理券番号の切り替え表示」を入れると、"
                           "整理券番号 %1 を順に切り替えて全部の運賃を表示します")
                .arg(ticketPages(highestTicket).join(QStringLiteral("、")))};
}

} // namespace hy3

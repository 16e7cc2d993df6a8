#pragma once

// What "hy3 gtfs import" and "hy3 check" say about a route whose ticket numbers go past the
// board's fare cells.

#include <QStringList>

namespace hy3 {

// The board's fare cells: ticket numbers 1 to 23 are shown at once.
constexpr int kBoardFareCells = 23;

// The pages of ticket numbers the board shows in turn with paging on: "1～23", "24～46", …
QStringList ticketPages(int highestTicket);

// Nothing for a route whose numbers fit the cells; otherwise the lines that say so and how the
// board shows the rest (the display panel's context menu item "整理券番号の切り替え表示").
QStringList ticketPagingNote(int highestTicket);

} // namespace hy3

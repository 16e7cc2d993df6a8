#pragma once

// Ticket numbers past the fare cells: a route whose tickets go above the 23 cells can show them in
// pages of 23 numbers (1-23, 24-46, ...), each page for a while, page 1 again at every stop. These
// are the decisions of that paging, free of any window: which numbers a page shows, what a label
// says and which page the time shown asks for. FareLogic::cellWritesOnPage gives a page's fares.

#include "route/RouteData.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace fare {

// The highest TicketNumber of the route's stops (entries 1..StopCount); 0 for no stop.
int largestTicketNumber(const route::RouteState &route);

// The pages the board shows: 1 unless paging is on and largest passes the cells; then as many
// pages of 23 numbers as reach largest, no further than the last fare column (150).
int ticketPageCount(int largest, bool paging);

// The ticket number that cell 1..23 shows on page 1..: (page - 1) * 23 + cell; 0 when that passes
// largest or the last fare column (the cell and its label are blank) or the cell or page is out of
// range.
int ticketNumberOnPage(int page, int cell, int largest);

// k in full-width digits, two at least when zeroPad (a negative number keeps its sign in front).
QString fullWidthNumber(int k, bool zeroPad);

// The text over the ticketless column (ticket 1) in numbering styles 2..9; empty for the others.
QString ticketlessText(int style);

// The label over the fare of ticket number `ticket` (its fare column) in numbering style 0..11,
// numbers in full-width digits, two at least when zeroPad: style 0 labels column t with t, style 1
// with t - 1; the even styles 2..10 give column 1 the ticketless column's text and column t the
// number t - 1, the odd styles 3..11 the same text and t. Nothing for another style (it writes no
// label) or a ticket below 1.
std::optional<QString> ticketLabel(qint16 style, bool zeroPad, int ticket);

// The page shown msShown milliseconds after the stop was shown, pages of pageMs each, in turn.
int ticketPageAt(qint64 msShown, int pageMs, int pageCount);

} // namespace fare

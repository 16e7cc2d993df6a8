/*
 * Converts a board view to JSON and back. Both directions rest on the defaults of BoardView: a
 * paging value left out on writing returns as its default on reading, so changing a default
 * changes what existing files mean.
 */
#include "settingsfile/BoardView.h"

#include <QJsonValue>

namespace mdlIniIoEx {

QJsonObject boardViewJson(const BoardView &view)
{
    QJsonObject board;
    board.insert(QStringLiteral("zoom"), view.zoom);
    board.insert(QStringLiteral("alwaysOnTop"), view.alwaysOnTop);
    if (view.ticketPaging)
        board.insert(QStringLiteral("ticketPaging"), true);
    if (view.ticketPageSeconds != kDefaultTicketPageSeconds)
        board.insert(QStringLiteral("ticketPageSeconds"), view.ticketPageSeconds);
    return board;
}

BoardView boardViewFrom(const QJsonObject &board)
{
    BoardView view;
    const QJsonValue zoom = board.value(QStringLiteral("zoom"));
    if (zoom.isDouble()) {
        const double z = zoom.toDouble();
        // Compared before the cast, so 2.5 keeps the default rather than becoming 2.
        if (z == 1 || z == 2 || z == 3 || z == 4)
            view.zoom = static_cast<int>(z);
    }
    const QJsonValue onTop = board.value(QStringLiteral("alwaysOnTop"));
    if (onTop.isBool())
        view.alwaysOnTop = onTop.toBool();
    const QJsonValue paging = board.value(QStringLiteral("ticketPaging"));
    if (paging.isBool())
        view.ticketPaging = paging.toBool();
    const QJsonValue seconds = board.value(QStringLiteral("ticketPageSeconds"));
    if (seconds.isDouble()) {
        const double s = seconds.toDouble();
        // The range is tested first because casting a double too large for int is undefined. 2.5
        // passes the range but differs from its cast, 2, so the default stays.
        if (s >= kMinTicketPageSeconds && s <= kMaxTicketPageSeconds && s == static_cast<int>(s))
            view.ticketPageSeconds = static_cast<int>(s);
    }
    return view;
}

} // namespace mdlIniIoEx

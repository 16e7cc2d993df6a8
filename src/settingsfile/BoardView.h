#pragma once

#include <QJsonObject>

namespace mdlIniIoEx {

// The page times of the ticket-number paging, in seconds.
inline constexpr int kDefaultTicketPageSeconds = 3;
inline constexpr int kMinTicketPageSeconds = 1;
inline constexpr int kMaxTicketPageSeconds = 60;

// How the board window is shown: its zoom, whether it stays above other windows, and whether the
// ticket numbers past the fare cells are shown in pages, each page for ticketPageSeconds. The
// settings file has no room for them; the extras file beside it keeps them under "board":
// {"zoom": 1..4, "alwaysOnTop": true|false, "ticketPaging": true|false, "ticketPageSeconds":
// 1..60}, the last two only when they differ from off and 3.
struct BoardView {
    int zoom = 1;
    bool alwaysOnTop = false;
    bool ticketPaging = false;
    int ticketPageSeconds = kDefaultTicketPageSeconds;

    bool operator==(const BoardView &other) const = default;
    bool isDefault() const { return *this == BoardView{}; }
};

// The "board" object for a view.
QJsonObject boardViewJson(const BoardView &view);
// The view an object holds: a missing or unusable value (a zoom outside 1..4, not a whole
// number, a flag that is not true or false) keeps its default.
BoardView boardViewFrom(const QJsonObject &board);

} // namespace mdlIniIoEx

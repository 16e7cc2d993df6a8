#pragma once

#include <QJsonObject>

namespace mdlIniIoEx {

// How the board window is shown: its zoom and whether it stays above other windows. The settings
// file has no room for them; the extras file beside it keeps them under "board":
// {"zoom": 1..4, "alwaysOnTop": true|false}.
struct BoardView {
    int zoom = 1;
    bool alwaysOnTop = false;

    bool operator==(const BoardView &other) const = default;
    bool isDefault() const { return *this == BoardView{}; }
};

// The "board" object for a view.
QJsonObject boardViewJson(const BoardView &view);
// The view an object holds: a missing or unusable value (a zoom outside 1..4, not a whole
// number, a flag that is not true or false) keeps its default.
BoardView boardViewFrom(const QJsonObject &board);

} // namespace mdlIniIoEx

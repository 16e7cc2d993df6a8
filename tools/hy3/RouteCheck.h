#pragma once

#include "route/RouteFile.h"

#include <QStringList>

namespace hy3 {

// What "hy3 check" says about a route file.
struct CheckReport {
    QStringList lines;           // one finding per line, in Japanese
    bool sound = false;          // route setting can start the route, and the file holds exactly its stops
    int highestFare = 0;         // the highest of columns 1..23 over the stops held (0 when none is above 0)
    int firstRefusedSection = 0; // the lowest section 1..300 route setting refuses; 0 for none
    int highestTicket = 0;       // the highest ticket number of the stops held
};

CheckReport checkRoute(const route::FileImage &image);

} // namespace hy3

#pragma once

// What the fare board shows and plays at a stop, worked out from the route and the options
// without any widget: the control panel applies the result to the fare cells and the sound.

#include "route/RouteData.h"
#include "settingsfile/Records.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace fare {

// One value written to a fare cell: a number, or a text (the route text); or the cell made blank
// (a ticket number past the route's largest on a page of ticket numbers).
struct CellWrite {
    int cell = 0; // 1..kDegitCellCount
    QVariant value;
    bool blank = false;

    bool operator==(const CellWrite &) const = default;
};

// The step sound of a stop: the file to play on "S2", and whether to wait for its end.
struct StepSound {
    bool play = false;
    QString path;
    bool wait = false;

    bool operator==(const StepSound &) const = default;
};

// The sound before an announcement line whose sound flag is soundFlag, on "送り" (forward) or
// "戻し": the fixed sound when "常に右記のサウンドを鳴らす" is chosen and the press goes forward,
// otherwise the sound of flag 1..3 (no sound for any other flag); waited for when "同期再生" is
// chosen.
StepSound announcementSound(const SoundInfo &sound, int soundFlag, bool forward);

class FareLogic {
public:
    FareLogic(const route::RouteState &route, const Options &options)
        : m_route(route)
        , m_options(options)
    {
    }

    // A fare as the late-night switch shows it: doubled, except the no-fare mark -1. Worked in 32
    // bits, so that a large fare keeps its true value.
    static int lateNightFare(int fare, bool lateNight);

    // The writes of the fare display of entry n (1..301), in the order they are made: the fares
    // of columns SectionNumber..kDegitCellCount into the cells of the same number, then the information
    // digits that are shown (stop number, ticket number, route text, a chosen column), each over the fare of
    // its chosen cell. A cell or column outside its range is skipped. Empty for an entry outside the table.
    std::vector<CellWrite> cellWrites(int n, bool lateNight) const;

    // The same on page `page` of a route whose largest ticket number is `largest`, when the board
    // pages the ticket numbers (fare/TicketPages.h; pageCount pages). With one page it is
    // cellWrites. Otherwise cell k shows the fare of column (page - 1) * 23 + k, doubled alike;
    // a cell past largest is blank; a ticket number below the section shows 0, as route setting
    // leaves those cells on page 1; the information digits are drawn over every page's cells.
    std::vector<CellWrite> cellWritesOnPage(int n, bool lateNight, int page, int pageCount,
                                            int largest) const;

    // The stop-name prefix mode the options choose (the list position of the prefix list).
    int prefixMode() const;

    // The sound of stepping onto the current stop: the fixed step sound, or, by a flag column,
    // the sound of the stop's flag 1..3 (no sound for any other flag).
    StepSound stepSound() const;

    // The date the ticket preview prints, fixed at route setting: today as MM-dd-yyyy when the date
    // is printed each time or taken at route setting, otherwise the fixed date.
    QString ticketDate(const QDateTime &now) const;

private:
    const route::RouteState &m_route;
    const Options &m_options;
};

} // namespace fare

/*
 * Turns the route state and the options into plain results that the caller applies. A page's fares
 * become a list of cell writes, with the chosen information digits appended after them. Step and
 * announcement sounds are picked by a fixed choice or a flag. The logic keeps references to route
 * and options and changes neither, so both must outlive it and each call sees their present
 * values.
 */
#include "fare/FareLogic.h"

#include "fare/TicketPages.h"

namespace fare {

namespace {

// Check boxes hold 0, 1 or 2 (greyed); both 1 and 2 show the box ticked.
bool ticked(qint16 checkValue)
{
    return checkValue != 0;
}

} // namespace

int FareLogic::lateNightFare(int fare, bool lateNight)
{
    // Doubling the mark would give -2, which no longer compares equal to -1; a fare of 210 becomes
    // 420.
    return lateNight && fare != -1 ? fare * 2 : fare;
}

std::vector<CellWrite> FareLogic::cellWrites(int n, bool lateNight) const
{
    return cellWritesOnPage(n, lateNight, 1, 1, 0);
}

std::vector<CellWrite> FareLogic::cellWritesOnPage(int n, bool lateNight, int page, int pageCount,
                                                   int largest) const
{
    std::vector<CellWrite> writes;
    if (n < 1 || n > route::kMaxStops)
        return writes;
    const route::StopRecord &stop = m_route.table[static_cast<size_t>(n)];

    if (pageCount <= 1) {
        // With section 4 this writes cells 4 to 23 and leaves 1 to 3 untouched; a section above 23
        // writes no fares at all.
        for (int i = m_route.SectionNumber; i <= kDegitCellCount; ++i) {
            if (i < 1)
                continue;
            writes.push_back({i, lateNightFare(stop.Columns[static_cast<size_t>(i)], lateNight)});
        }
    } else {
        // Every cell is written, since the page before showed other tickets in it.
        for (int k = 1; k <= kDegitCellCount; ++k) {
            // Page 2, cell 5 is ticket 28: blank if largest is 27, 0 if the section is 30,
            // otherwise the fare of column 28.
            const int ticket = ticketNumberOnPage(page, k, largest);
            if (ticket == 0)
                writes.push_back({.cell = k, .value = {}, .blank = true});
            else if (ticket < m_route.SectionNumber)
                writes.push_back({k, 0});
            else
                writes.push_back({k, lateNightFare(stop.Columns[static_cast<size_t>(ticket)], lateNight)});
        }
    }

    // Information digits, each over the fare of its chosen cell (a list position), in this order.
    const DegitInfo &info = m_options.degitInfo;
    // These writes follow the fares, so applying the list in order lets a digit replace the fare
    // in its cell. List position 0 means cell 1, and -1 gives cell 0, which is dropped.
    const auto put = [&writes](qint16 listIndex, const QVariant &value) {
        const int cell = listIndex + 1;
        if (cell >= 1 && cell <= kDegitCellCount)
            writes.push_back({cell, value});
    };
    if (ticked(info.InfoStopShow))
        put(info.InfoStopCell, ticked(info.InfoStopFromZero) ? n - 1 : n);
    if (ticked(info.InfoSeiriShow))
        put(info.InfoSeiriCell, static_cast<int>(stop.TicketNumber));
    if (ticked(info.InfoKeitouShow))
        put(info.InfoKeitouCell, m_route.RouteText);
    if (ticked(info.InfoColumnShow)) {
        // The column's value goes out as stored, without the late-night doubling.
        const int column = info.InfoColumnIndex + 1;
        if (column >= 1 && column <= route::kColumnCount)
            put(info.InfoColumnCell, static_cast<int>(stop.Columns[static_cast<size_t>(column)]));
    }
    return writes;
}

int FareLogic::prefixMode() const
{
    return m_options.chimeiInfo.TsugiwaModeIndex;
}

StepSound FareLogic::stepSound() const
{
    const SoundInfo &sound = m_options.soundInfo;
    const bool wait = isSelected(sound.StepSndSync);
    if (isSelected(sound.StepSndAlways))
        return {true, sound.StepSnd, wait};

    // A CurrentIndex of 0 reads table entry 1; the range check keeps the lookup inside the table.
    const int entry = m_route.CurrentIndex + 1;
    if (entry < 1 || entry > route::kMaxStops)
        return {};
    const route::StopRecord &stop = m_route.table[static_cast<size_t>(entry)];
    const int column = sound.StepSndColumn + 1;
    // A column outside the table counts as flag 0, which ends in the silent default.
    const int flag =
        column >= 1 && column <= route::kColumnCount ? stop.Columns[static_cast<size_t>(column)] : 0;
    switch (flag) {
    case 1: return {true, sound.StepSnd1, wait};
    case 2: return {true, sound.StepSnd2, wait};
    case 3: return {true, sound.StepSnd3, wait};
    default: return {};
    }
}

StepSound announcementSound(const SoundInfo &sound, int soundFlag, bool forward)
{
    const bool wait = isSelected(sound.TapeSndSync);
    // A backward press skips the fixed sound even when it is selected, and is decided by the flag
    // alone.
    if (forward && isSelected(sound.TapeSndAlways))
        return {true, sound.TapeSnd, wait};
    switch (soundFlag) {
    case 1: return {true, sound.TapeSnd1, wait};
    case 2: return {true, sound.TapeSnd2, wait};
    case 3: return {true, sound.TapeSnd3, wait};
    default: return {};
    }
}

QString FareLogic::ticketDate(const QDateTime &now) const
{
    const SeirikenInfo &ticket = m_options.seirikenInfo;
    if (isSelected(ticket.DateEachPrint) || isSelected(ticket.DateAtKeitou))
        return now.date().toString(QStringLiteral("MM-dd-yyyy"));
    return ticket.FixedDate;
}

} // namespace fare

/*
 * Turns the panel's fare cells and number labels through pages of ticket numbers as the clock
 * moves on. stopShown() keeps pointers to the route and options, counts the pages and starts the
 * timer; each tick runs advance(), which repaints only when another page is due. showPage()
 * dereferences both pointers, so it may run only between stopShown() and the point where stop()
 * clears the route.
 */
#include "panel/TicketPaging.h"

#include "fare/FareLogic.h"
#include "fare/TicketPages.h"
#include "panel/Form1.h"
#include "panel/mdlModelPanel.h"
#include "platform/Time.h"
#include "platform/Units.h"
#include "settingsfile/BoardView.h"
#include "widgets/M_Degit.h"

#include <QLabel>

#include <algorithm>

TicketPaging::TicketPaging(Form1 &panel)
    : QObject(&panel)
    , m_panel(panel)
{
    // A child, so that a renderer running the board on a clock of its own finds it.
    m_timer.setParent(this);
    m_timer.setInterval(checkMs());
    connect(&m_timer, &QTimer::timeout, this, &TicketPaging::advance);
}

void TicketPaging::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    // With no stop shown only the flag is kept; the next stopShown() reads it when it counts the
    // pages.
    if (m_route == nullptr)
        return;
    if (!on) {
        // Back to the board as it is without paging: page 1 of the stop, still.
        m_timer.stop();
        // Runs before the count is reset, because showPage() passes m_pageCount on to the fare
        // logic.
        if (m_pageCount > 1 && m_page != 1)
            showPage(1);
        m_pageCount = 1;
        m_page = 1;
        return;
    }
    // Recounts the pages with the option now on and restarts the page time from this moment.
    stopShown(*m_route, *m_options, m_entry, m_lateNight);
}

void TicketPaging::setPageSeconds(int seconds)
{
    // Pages are timed from when the stop was shown, so a new length also re-times the pages
    // already passed.
    m_pageSeconds = std::clamp(seconds, mdlIniIoEx::kMinTicketPageSeconds, mdlIniIoEx::kMaxTicketPageSeconds);
}

void TicketPaging::stopShown(const route::RouteState &route, const Options &options, int n, bool lateNight)
{
    m_route = &route;
    m_options = &options;
    m_entry = n;
    m_lateNight = lateNight;
    m_largest = fare::largestTicketNumber(route);
    m_pageCount = fare::ticketPageCount(m_largest, m_enabled);
    m_page = 1;
    m_shownMs = platform::clock().elapsedMs();
    if (m_pageCount <= 1) {
        m_timer.stop();
        return;
    }
    // Page 1 of a paged route writes every cell: a page before may have shown other tickets.
    showPage(1);
    m_timer.start();
}

void TicketPaging::stop()
{
    m_timer.stop();
    // Page 1 must be restored while m_route is still set.
    if (m_pageCount > 1 && m_page != 1 && m_route != nullptr)
        showPage(1);
    m_pageCount = 1;
    m_page = 1;
    m_route = nullptr;
}

void TicketPaging::labelsWritten()
{
    if (m_pageCount > 1 && m_page != 1)
        writeLabels(m_page);
}

void TicketPaging::advance()
{
    if (m_pageCount <= 1 || m_route == nullptr)
        return;
    // Worked out from elapsed time, not by counting ticks, so late ticks add no drift.
    const int page =
        fare::ticketPageAt(platform::clock().elapsedMs() - m_shownMs, m_pageSeconds * 1000, m_pageCount);
    if (page != m_page)
        showPage(page);
}

void TicketPaging::showPage(int page)
{
    m_page = page;
    const fare::FareLogic logic(*m_route, *m_options);
    for (const fare::CellWrite &write :
         logic.cellWritesOnPage(m_entry, m_lateNight, page, std::max(m_pageCount, 1), m_largest)) {
        M_Degit *cell = m_panel.Degit[static_cast<std::size_t>(write.cell)];
        if (write.blank)
            cell->ResetDegit(false);
        else
            cell->setValue(write.value);
    }
    writeLabels(page);
    emit pageChanged(page);
}

void TicketPaging::writeLabels(int page)
{
    const PanelInfo &labels = m_options->panelInfo;
    if (page == 1) {
        mdlModelPanel::SeirikenNumSet(m_panel, labels.SeiriNumStyle, labels.SeiriNumZero);
        return;
    }
    for (int k = 1; k <= kDegitCellCount; ++k) {
        const int ticket = fare::ticketNumberOnPage(page, k, m_largest);
        // Ticket 0 empties the label, while a missing text leaves the label as it was.
        const std::optional<QString> text =
            ticket == 0 ? std::optional<QString>(QString())
                        : fare::ticketLabel(labels.SeiriNumStyle, labels.SeiriNumZero != 0, ticket);
        if (text)
            m_panel.lblSeiriNum[static_cast<std::size_t>(k)]->setText(*text);
    }
    // Label 1 holds a number on these pages: the numbers' size, not the ticketless column's.
    QLabel *first = m_panel.lblSeiriNum[1];
    QFont font = first->font();
    // Going back to page 1 needs no counterpart: SeirikenNumSet() sets label 1 to 12 points for
    // styles 2 to 9.
    font.setPixelSize(platform::pointsToPixels(14) * m_panel.zoom());
    first->setFont(font);
}

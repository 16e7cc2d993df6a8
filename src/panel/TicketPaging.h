#pragma once

#include "route/RouteData.h"
#include "settingsfile/Records.h"

#include <QObject>
#include <QTimer>

class Form1;

// Pages of ticket numbers on the display panel. When the option is on and the route's largest
// ticket number passes the 23 fare cells, the cells and their labels show ticket numbers 1-23,
// then 24-46 and so on, each page for the page time, and page 1 again at every stop shown. What a
// page shows comes from fare/TicketPages.h and FareLogic::cellWritesOnPage; this applies it.
//
// Time is read from platform::clock(): a page turns when the clock has passed its time, checked
// by a timer about every frame and by advance(), which tests and a frame-exact renderer call
// after moving the clock.
class TicketPaging : public QObject {
    Q_OBJECT

public:
    explicit TicketPaging(Form1 &panel);

    // The option and the page time in seconds (1..60). Turning it off shows page 1 at once.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    int pageSeconds() const { return m_pageSeconds; }
    void setPageSeconds(int seconds);

    // Stop n of route was just shown on page 1 (its fares and the labels of page 1 are on the
    // panel); with more than one page, the pages start turning from now. The route and options
    // outlive the panel (the board owns them); lateNight is the switch as the stop was shown.
    void stopShown(const route::RouteState &route, const Options &options, int n, bool lateNight);
    // The fares are about to be taken away (display clear, route setting): page 1 is shown again
    // and no page turns until the next stop.
    void stop();
    // The labels were written anew (the options applied): they take the current page's numbers.
    void labelsWritten();

    // Turns to the page the clock asks for, when that is another one.
    void advance();

    // The page shown (1..) and the number of pages of the stop shown (1 when nothing pages).
    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    bool running() const { return m_pageCount > 1; }

    // The timer's interval: a page turns at most this late.
    static constexpr int checkMs() { return 16; }

signals:
    void pageChanged(int page);

private:
    void showPage(int page);
    void writeLabels(int page);

    Form1 &m_panel;
    bool m_enabled = false;
    int m_pageSeconds = 3;

    const route::RouteState *m_route = nullptr;
    const Options *m_options = nullptr;
    int m_entry = 0;
    bool m_lateNight = false;
    int m_largest = 0;
    int m_pageCount = 1;
    int m_page = 1;
    qint64 m_shownMs = 0;
    QTimer m_timer;
};

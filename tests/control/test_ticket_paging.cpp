// Ticket numbers past the 23 fare cells shown in pages on the board: the fares and labels of a
// later page, page 1 again at each stop, the late-night rule on a later page, and the boards that
// do not page (a route of 23 numbers, the option off), seen on the panel's pixels.

#include "BoardFixture.h"

#include "control/Controls.h"
#include "panel/TicketPaging.h"
#include "widgets/M_Degit.h"
#include "TestSupport.h"
#include "PanelWidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using boardtest::writeRoute;

namespace {

// A route of `count` stops whose tickets run 1..largest: stop s issues ticket min(s, largest);
// column k of stop s holds 10 * s + k, column 27 the no-fare mark -1.
QList<TestStop> ticketStops(int count, int largest)
{
    QList<TestStop> stops;
    for (int s = 1; s <= count; ++s) {
        TestStop stop;
        stop.name = QStringLiteral("停留所%1").arg(s);
        stop.ticket = static_cast<qint16>(std::min(s, largest));
        for (int k = 1; k <= 150; ++k)
            stop.columns[static_cast<size_t>(k)] = static_cast<qint16>(k == 27 ? -1 : 10 * s + k);
        stops.append(stop);
    }
    return stops;
}

QString fullWidth(int n)
{
    QString text = QString::number(n);
    for (QChar &c : text)
        c = QChar(static_cast<char16_t>(0xFF10 + (c.unicode() - u'0')));
    return text;
}

class TicketPagingTest : public BoardTest {
protected:
    void setRoute(const QList<TestStop> &stops)
    {
        writeRoute(folder, QStringLiteral("1"), stops);
        setRouteOnKeypad(QStringLiteral("1"), QStringLiteral("1"));
        ASSERT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'|').toStdString();
    }
    // Time passes on the clock; the paging looks at it as its timer would.
    void after(int ms)
    {
        clock.advance(ms);
        panel().ticketPaging().advance();
    }
    QImage shown() { return panel().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QStringList labels()
    {
        QStringList texts;
        for (int n = 1; n <= 23; ++n)
            texts.append(testsupport::widgets(panel()).lblSeiriNum[static_cast<size_t>(n)]->text());
        return texts;
    }
    // What the panel shows with these values in its cells (an empty text: blank) and these labels,
    // written by hand.
    QImage panelWith(const QList<QVariant> &values, const QStringList &texts)
    {
        for (int k = 1; k <= 23; ++k) {
            M_Degit *cell = testsupport::widgets(panel()).Degit[static_cast<size_t>(k)];
            const QVariant &v = values[k - 1];
            if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                cell->ResetDegit(false);
            else
                cell->setValue(v);
            testsupport::widgets(panel()).lblSeiriNum[static_cast<size_t>(k)]->setText(texts[k - 1]);
        }
        return shown();
    }
};

// The values of stop s on page `page` of a route of `largest` numbers.
QList<QVariant> pageValues(int s, int page, int largest, bool lateNight = false)
{
    QList<QVariant> values;
    for (int k = 1; k <= 23; ++k) {
        const int ticket = (page - 1) * 23 + k;
        if (ticket > largest) {
            values.append(QVariant(QString())); // blank: what a cleared cell holds
            continue;
        }
        const int fare = ticket == 27 ? -1 : 10 * s + ticket;
        values.append(lateNight && fare != -1 ? 2 * fare : fare);
    }
    return values;
}

QStringList pageLabels(int page, int largest)
{
    QStringList texts;
    for (int k = 1; k <= 23; ++k) {
        const int ticket = (page - 1) * 23 + k;
        texts.append(ticket > largest ? QString() : fullWidth(ticket));
    }
    return texts;
}

TEST_F(TicketPagingTest, ThirtyNumbersTurnToPageTwoAndBackAtTheNextStop)
{
    panel().setTicketPaging(true);
    setRoute(ticketStops(30, 30));
    const QImage page1 = shown();
    EXPECT_EQ(cellValues(), pageValues(1, 1, 30));
    EXPECT_EQ(labels(), pageLabels(1, 30));
    EXPECT_EQ(panel().ticketPaging().pageCount(), 2);

    after(2999);
    EXPECT_EQ(panel().ticketPaging().page(), 1);
    EXPECT_EQ(shown(), page1);
    after(1);
    EXPECT_EQ(panel().ticketPaging().page(), 2);
    // Tickets 24..30 over cells 1..7, the cells past 30 blank and unlabelled.
    EXPECT_EQ(labels(), pageLabels(2, 30));
    for (int k = 8; k <= 23; ++k)
        EXPECT_EQ(testsupport::widgets(panel()).Degit[static_cast<size_t>(k)]->shownText().trimmed(),
                  QString())
            << "cell " << k;
    const QImage page2 = shown();
    testsupport::saveArtifact(page2, QStringLiteral("ticket-paging-page2"));
    EXPECT_NE(page2, page1);

    // Page 1 again after its time, and page 2 after that.
    after(3000);
    EXPECT_EQ(shown(), page1);
    after(3000);
    EXPECT_EQ(shown(), page2);

    // The next stop starts on page 1 at once; its page 2 comes a full page time later.
    ctl().Command2[1]->click();
    EXPECT_EQ(panel().ticketPaging().page(), 1);
    EXPECT_EQ(cellValues(), pageValues(2, 1, 30));
    EXPECT_EQ(labels(), pageLabels(1, 30));
    after(2999);
    EXPECT_EQ(panel().ticketPaging().page(), 1);
    after(1);
    const QImage stop2page2 = shown();
    EXPECT_NE(stop2page2, page2) << "the fares of stop 2";

    // The pixels of page 2 are those of a board showing these fares and labels.
    panel().setTicketPaging(false);
    EXPECT_EQ(panelWith(pageValues(2, 2, 30), pageLabels(2, 30)), stop2page2);
}

TEST_F(TicketPagingTest, LateNightFaresOnPageTwo)
{
    panel().setTicketPaging(true);
    setRoute(ticketStops(30, 30));
    ctl().Check2->setChecked(true);
    ctl().Command2[1]->click();
    after(3000);
    ASSERT_EQ(panel().ticketPaging().page(), 2);
    // Doubled like page 1, the no-fare mark of ticket 27 kept.
    const QList<QVariant> expected = pageValues(2, 2, 30, true);
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(testsupport::widgets(panel()).Degit[static_cast<size_t>(k)]->Value(), expected[k - 1])
            << "cell " << k;
    EXPECT_EQ(testsupport::widgets(panel()).Degit[4]->Value().toInt(), -1);
    EXPECT_EQ(testsupport::widgets(panel()).Degit[1]->Value().toInt(), 2 * (20 + 24));
    const QImage page2 = shown();
    panel().setTicketPaging(false);
    EXPECT_EQ(panelWith(expected, pageLabels(2, 30)), page2);
}

TEST_F(TicketPagingTest, BoardsThatDoNotPageStayAsTheyWere)
{
    // Without the option, the 30-number route shows tickets 1..23 however long the stop stays.
    setRoute(ticketStops(30, 30));
    const QImage off = shown();
    after(3000);
    after(10000);
    EXPECT_EQ(panel().ticketPaging().pageCount(), 1);
    EXPECT_EQ(shown(), off);
    EXPECT_EQ(cellValues(), pageValues(1, 1, 30));

    // A route of 23 numbers with the option on: the same board as with it off, and it never turns.
    setRoute(ticketStops(30, 23));
    const QImage plain23 = shown();
    panel().setTicketPaging(true);
    setRoute(ticketStops(30, 23));
    EXPECT_EQ(shown(), plain23);
    after(3000);
    after(7000);
    EXPECT_EQ(panel().ticketPaging().pageCount(), 1);
    EXPECT_EQ(shown(), plain23);
}

TEST_F(TicketPagingTest, DisplayClearStopsOnPageOneAndReleaseStartsAgain)
{
    panel().setTicketPaging(true);
    setRoute(ticketStops(30, 30));
    after(3000);
    ASSERT_EQ(panel().ticketPaging().page(), 2);
    ctl().Check1->click();
    EXPECT_EQ(labels(), pageLabels(1, 30)) << "the labels of page 1 over the cleared cells";
    after(3000);
    after(3000);
    for (int k = 1; k <= 23; ++k)
        EXPECT_EQ(testsupport::widgets(panel()).Degit[static_cast<size_t>(k)]->shownText().trimmed(),
                  QString())
            << "cell " << k;
    ctl().Check1->click();
    EXPECT_EQ(cellValues(), pageValues(1, 1, 30));
    after(3000);
    EXPECT_EQ(panel().ticketPaging().page(), 2);
}

TEST_F(TicketPagingTest, PageTimeAndTurningItOffOnAPage)
{
    panel().setTicketPaging(true);
    panel().setTicketPageSeconds(5);
    setRoute(ticketStops(80, 76));
    EXPECT_EQ(panel().ticketPaging().pageCount(), 4);
    after(4999);
    EXPECT_EQ(panel().ticketPaging().page(), 1);
    after(1);
    EXPECT_EQ(panel().ticketPaging().page(), 2);
    after(10000);
    EXPECT_EQ(panel().ticketPaging().page(), 4);
    EXPECT_EQ(labels(), pageLabels(4, 76));
    EXPECT_EQ(cellValues(), pageValues(1, 4, 76));
    // Off while on page 4: page 1 at once, and it stays.
    panel().setTicketPaging(false);
    EXPECT_EQ(cellValues(), pageValues(1, 1, 76));
    EXPECT_EQ(labels(), pageLabels(1, 76));
    after(5000);
    EXPECT_EQ(panel().ticketPaging().page(), 1);
}

} // namespace

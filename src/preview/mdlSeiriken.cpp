/*
 * Reads a ticket plug-in's properties into the controls and draws the ticket of one stop into the
 * preview picture. Both paths reach the plug-in through pluginCalls(), which hands out either the
 * installed object or the library's own, so a replacement sees each of those calls. Loading sizes
 * the picture before a drawing is made into it; drawing clears it first and then gathers date,
 * time, route number and stop data as plain values for the plug-in. The pointer to the installed
 * calls is the one piece of state kept here between calls.
 */
#include "preview/mdlSeiriken.h"

#include "platform/Time.h"
#include "preview/SeirikenPicture.h"
#include "route/RouteData.h"

#include <QComboBox>
#include <QListWidget>
#include <QPainter>

#include <cmath>
#include <limits>

namespace mdlSeiriken {

qint32 PluginCalls::GetPlgInfo(const QString &path, PlgInfo &info)
{
    return KV4_GetPlgInfo(path, info);
}

void PluginCalls::SetPlgComment(const QString &path, QWidget *textBox)
{
    KV4_SetPlgComment(path, textBox);
}

void PluginCalls::SetCorpAddList(const QString &path, QComboBox *list)
{
    KV4_SetCorpAddList(path, list);
}

void PluginCalls::DrawSeiriken(const QString &path, QPainter &painter, const QString &stopName,
                               const QString &dateText, const QString &timeText, qint32 routeNumber,
                               qint16 ticketNumber, qint16 stopIndex, qint16 companyIndex)
{
    KV4_DrawSeiriken(path, painter, stopName, dateText, timeText, routeNumber, ticketNumber, stopIndex,
                     companyIndex);
}

namespace {

// Built at first use and kept until the program ends, so pluginCalls() has an object to return
// even when nothing is installed.
PluginCalls &libraryCalls()
{
    static PluginCalls calls;
    return calls;
}

// The calls into the ticket plug-in library, like the library itself one per process; a test
// installs recording calls in their place.
PluginCalls *g_calls = nullptr;

// Only exactly 1 counts as possible; any other value, nonzero ones included, reads as not
// possible.
QString can(qint32 flag)
{
    return flag == 1 ? QStringLiteral("---> 可能") : QStringLiteral("---> 不可");
}

} // namespace

PluginCalls &pluginCalls()
{
    return g_calls ? *g_calls : libraryCalls();
}

void setPluginCalls(PluginCalls *calls)
{
    g_calls = calls;
}

QStringList PlgInfoLines(const PlgInfo &info)
{
    QStringList lines;
    lines << QStringLiteral("日付の印字 ") + can(info.CanDate);
    lines << QStringLiteral("時刻の印字 ") + can(info.CanTime);
    lines << QStringLiteral("系統番号の印字 ") + can(info.CanKeitou);
    lines << QStringLiteral("停名の印字 ") + can(info.CanStopName);
    lines << QStringLiteral("バーコード印字 ") + can(info.CanBarcode);
    if (info.CanBarcode == 1) {
        lines << QStringLiteral("バーコード本数 ---> ") + QString::number(info.BarcodeCount);
        lines << QStringLiteral("バーコード系統方式 ") + (info.BarcodeMode == 1
                                                              ? QStringLiteral("---> 連番式")
                                                              : QStringLiteral("---> 系統番号＋往復フラグ"));
        lines << QStringLiteral("設定可能な系統範囲 ---> 1 ～ ") + QString::number(info.MaxKeitou);
        lines << QStringLiteral("停留所認識範囲 ---> ") + QString::number(info.StopFrom) +
                     QStringLiteral(" ～ ") + QString::number(info.StopTo);
    }
    // CorpCount is a count and not a flag, so can() does not fit: it would show three companies as
    // not possible.
    lines << QStringLiteral("社名切り替え:") +
                 (info.CorpCount >= 1 ? QStringLiteral("---> 可能") : QStringLiteral("---> 不可"));
    return lines;
}

bool ShowPlgInfo(const QString &path, const PluginInfoView &view, PlgInfo *info)
{
    if (path.isEmpty())
        return false;
    PlgInfo read{};
    PluginCalls &calls = pluginCalls();
    // This test comes before the first write to a control or to info, which is what leaves them
    // all unchanged on failure.
    if (calls.GetPlgInfo(path, read) == 0)
        return false;
    calls.SetPlgComment(path, view.notes);
    if (view.capabilities) {
        view.capabilities->clear();
        view.capabilities->addItems(PlgInfoLines(read));
    }
    if (info)
        *info = read;
    return true;
}

bool SetPlgin(const QString &path, const PluginInfoView &view, SeirikenPicture &picture, QComboBox *companies)
{
    PlgInfo info{};
    if (!ShowPlgInfo(path, view, &info))
        return false;
    PluginCalls &calls = pluginCalls();
    picture.setTicketSize(QSize(info.PrevWidth, info.PrevHeight));
    if (info.CorpCount >= 1) {
        // A list box gains no selection from names added to it; Qt's would select the first one.
        const int chosen = companies ? companies->currentIndex() : -1;
        calls.SetCorpAddList(path, companies);
        // With an empty list, chosen is -1 and the first name added would become index 0; setting
        // -1 again lets DrawSeirikenPrev go on passing "none". A choice that already stood is left
        // alone.
        if (companies && chosen < 0)
            companies->setCurrentIndex(-1);
    }
    return true;
}

QString TicketDateText(const SeirikenInfo &options, const QString &ticketDate)
{
    // DateEachPrint is tested first, so it wins when both options are selected.
    if (isSelected(options.DateEachPrint))
        return platform::clock().now().date().toString(QStringLiteral("MM-dd-yyyy"));
    if (isSelected(options.DateAtKeitou))
        return ticketDate;
    return options.FixedDate;
}

QString TicketTimeText()
{
    return platform::clock().now().time().toString(QStringLiteral("HH:mm:ss"));
}

qint32 RouteNumber(const QString &routeText)
{
    // The longest leading part that reads as a decimal number.
    const QString text = routeText.trimmed();
    int end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('+') || text[end] == QLatin1Char('-')))
        ++end;
    // isDigit() also accepts digits of other scripts, such as full-width ones; the bound keeps the
    // scan to ASCII 0 to 9.
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
        ++end;
    if (end < text.size() && text[end] == QLatin1Char('.')) {
        ++end;
        while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
            ++end;
    }
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    // Text without a digit ("", "-", "abc") fails the conversion and gives 0. So does a digit run
    // too large for a double, which therefore never reaches the range limits below.
    if (!ok || !std::isfinite(value))
        return 0;
    // Route numbers have at most five digits; anything beyond the 32-bit range is held at its ends.
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    // Halves go to the even neighbour in the default rounding mode: "12.5abc" is cut to "12.5" and
    // gives 12, while "13.5" gives 14.
    const double rounded = std::nearbyint(value);
    // The limits are tested before the cast, because converting a double outside the target's
    // range is undefined in C++.
    if (rounded <= lowest)
        return std::numeric_limits<qint32>::min();
    if (rounded >= highest)
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(rounded);
}

void DrawSeirikenPrev(int n, const SeirikenInfo &options, SeirikenPicture &picture,
                      const QComboBox *companies, const QString &ticketDate, const route::RouteState &route)
{
    const QString dateText = TicketDateText(options, ticketDate);
    // Clearing comes before both early returns, so a switched-off preview or a stop number out of
    // range leaves a blank ticket and not the previous stop's.
    picture.Cls();
    if (options.UseSeiriPrev != 1)
        return;
    // The route table holds entries 1..301; there is no stop to draw outside them.
    if (n < 1 || n > route::kMaxStops)
        return;

    const route::StopRecord &stop = route.table[static_cast<size_t>(n)];
    const qint16 company = companies ? static_cast<qint16>(companies->currentIndex()) : qint16(-1);
    {
        // The inner block ends the painter before the repaint is requested, so painting on the
        // image is finished by the time the widget shows it.
        QPainter painter(&picture.image());
        pluginCalls().DrawSeiriken(options.SeiriPlgFile, painter, stop.StopName, dateText, TicketTimeText(),
                                   RouteNumber(route.RouteText), stop.TicketNumber, static_cast<qint16>(n),
                                   company);
    }
    picture.update();
}

} // namespace mdlSeiriken

/*
 * Loads a ticket plug-in into the options dialog and draws ticket previews with it. Both go
 * through pluginCalls(), which leads to the KV4_ functions unless setPluginCalls() installed a
 * replacement. InstallOptionHooks() ties SetPlgin() to the dialog; SetPlgin() sizes the picture
 * and fills the lists, and DrawSeirikenPrev() draws into that picture with the texts and numbers
 * the helpers here work out. The plug-in is named by its path on each call, so no loaded plug-in
 * is remembered here.
 */
#include "preview/mdlSeiriken.h"

#include "platform/Time.h"
#include "preview/SeirikenPicture.h"
#include "route/RouteData.h"
#include "settings/frmOption.h"

#include <QComboBox>
#include <QPainter>
#include <QPointer>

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

PluginCalls &libraryCalls()
{
    static PluginCalls calls;
    return calls;
}

// Not owned, so an installed object must stay alive until setPluginCalls() is called again.
PluginCalls *g_calls = nullptr;

QString can(qint32 flag)
{
    // Only 1 counts as yes; a flag of 2 or -1 reads as 不可. The company line does not use this,
    // because CorpCount is a count and 1 or more means yes.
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
    lines << QStringLiteral("社名切り替え:") +
                 (info.CorpCount >= 1 ? QStringLiteral("---> 可能") : QStringLiteral("---> 不可"));
    return lines;
}

bool SetPlgin(const QString &path, frmOption &options, SeirikenPicture &picture, QComboBox *companies)
{
    if (path.isEmpty())
        return false;
    // Zeroed, so a field the plug-in call leaves alone reads as 0, which means "no" in the
    // capability lines.
    PlgInfo info{};
    PluginCalls &calls = pluginCalls();
    // Asked before any control is touched, so a refused file leaves the dialog, picture and list
    // as they were.
    if (calls.GetPlgInfo(path, info) == 0)
        return false;

    calls.SetPlgComment(path, options.txtPlginComment);
    options.List1->clear();
    options.List1->addItems(PlgInfoLines(info));
    picture.setTicketSize(QSize(info.PrevWidth, info.PrevHeight));
    if (info.CorpCount >= 1) {
        // A list box gains no selection from names added to it; Qt's would select the first one.
        const int chosen = companies ? companies->currentIndex() : -1;
        calls.SetCorpAddList(path, companies);
        // A choice made before the names were added is kept; only the state "nothing chosen" has
        // to be put back.
        if (companies && chosen < 0)
            companies->setCurrentIndex(-1);
    }
    return true;
}

void InstallOptionHooks(frmOption &options, SeirikenPicture &picture, QComboBox *companies)
{
    // The hooks can outlive the objects they work on, and a QPointer turns null when its object is
    // deleted. With only the company list gone, SetPlgin() still runs and gets a null list.
    QPointer<frmOption> dialog(&options);
    QPointer<SeirikenPicture> pic(&picture);
    QPointer<QComboBox> list(companies);
    options.onSetPlgin = [dialog, pic, list](const QString &path) {
        if (!dialog || !pic)
            return false;
        return SetPlgin(path, *dialog, *pic, list.data());
    };
    options.onClearCompanyList = [list] {
        if (list)
            list->clear();
    };
}

QString TicketDateText(const frmOption &options, const QString &ticketDate)
{
    if (options.Option4[0]->isChecked())
        return platform::clock().now().date().toString(QStringLiteral("MM-dd-yyyy"));
    if (options.Option4[1]->isChecked())
        return ticketDate;
    return options.Label10->text();
}

QString TicketTimeText()
{
    return platform::clock().now().time().toString(QStringLiteral("HH:mm:ss"));
}

qint32 RouteNumber(const QString &routeText)
{
    // The longest leading part that reads as a decimal number.
    const QString text = routeText.trimmed();
    // end moves past a sign, digits, a point and more digits. "12A" gives 12, "-3.5x" is read as
    // -3.5 and becomes -4, and "1e5" stops at the letter and gives 1.
    int end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('+') || text[end] == QLatin1Char('-')))
        ++end;
    // isDigit() also accepts full-width and other Unicode digits; the bound 0x80 keeps to ASCII,
    // so a text of full-width digits gives 0.
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
        ++end;
    if (end < text.size() && text[end] == QLatin1Char('.')) {
        ++end;
        while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
            ++end;
    }
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    // An empty part, a lone sign or a lone point does not convert. A run of digits too large for a
    // double also gives 0 instead of the upper limit.
    if (!ok || !std::isfinite(value))
        return 0;
    // Route numbers have at most five digits; anything beyond the 32-bit range is held at its ends.
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The limits are tested before
    // the cast because converting a double outside the integer's range is undefined.
    const double rounded = std::nearbyint(value);
    if (rounded <= lowest)
        return std::numeric_limits<qint32>::min();
    if (rounded >= highest)
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(rounded);
}

void DrawSeirikenPrev(int n, const frmOption &options, SeirikenPicture &picture, const QComboBox *companies,
                      const QString &ticketDate, const route::RouteState &route)
{
    const QString dateText = TicketDateText(options, ticketDate);
    // Cleared before the checks below, so that a switched-off preview or a stop out of range
    // leaves a white picture and not the previous ticket.
    picture.Cls();
    if (options.chkUseSeiriPrev->checkState() != Qt::Checked)
        return;
    // The route table holds entries 1..301; there is no stop to draw outside them.
    if (n < 1 || n > route::kMaxStops)
        return;

    const route::StopRecord &stop = route.table[static_cast<size_t>(n)];
    const qint16 company = companies ? static_cast<qint16>(companies->currentIndex()) : qint16(-1);
    {
        // The block ends the painter before the repaint is requested. While the painter is active
        // the picture must not change size, since followSize() would replace the image being drawn
        // on.
        QPainter painter(&picture.image());
        pluginCalls().DrawSeiriken(options.txtSeiriPlgDir->text(), painter, stop.StopName, dateText,
                                   TicketTimeText(), RouteNumber(route.RouteText), stop.TicketNumber,
                                   static_cast<qint16>(n), company);
    }
    picture.update();
}

} // namespace mdlSeiriken

#pragma once

#include "companion/Plugin.h"
#include "route/RouteData.h"
#include "settingsfile/Records.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QComboBox;
class QListWidget;
class QPainter;
class QWidget;
class SeirikenPicture;

// The ticket preview: loading a ticket plug-in and drawing the ticket of the shown stop. The
// functions take the options and the controls they work on, so they run without the windows:
// the capability list and notes that show a plug-in, the preview picture and the control panel's
// company list.
namespace mdlSeiriken {

// The plug-in calls of the companion library, replaceable so that tests can watch them.
class PluginCalls {
public:
    virtual ~PluginCalls() = default;
    virtual qint32 GetPlgInfo(const QString &path, PlgInfo &info);
    virtual void SetPlgComment(const QString &path, QWidget *textBox);
    virtual void SetCorpAddList(const QString &path, QComboBox *list);
    virtual void DrawSeiriken(const QString &path, QPainter &painter, const QString &stopName,
                              const QString &dateText, const QString &timeText, qint32 routeNumber,
                              qint16 ticketNumber, qint16 stopIndex, qint16 companyIndex);
};
// The installed calls: the companion library's unless a test installed others.
PluginCalls &pluginCalls();
// Installs calls; nullptr restores the companion library's. The caller keeps ownership.
void setPluginCalls(PluginCalls *calls);

// The capability lines of a plug-in, as List1 shows them: six, or ten when it prints barcodes.
QStringList PlgInfoLines(const PlgInfo &info);

// Where a loaded plug-in's properties show (the options dialog's List1 and txtPlginComment).
struct PluginInfoView {
    QListWidget *capabilities = nullptr;
    QWidget *notes = nullptr;
};

// The notes and capability lines of the plug-in at path into view (each part that is there);
// false, and nothing changed, for an empty path or a file that is not a plug-in. info, when
// given, receives the plug-in's record.
bool ShowPlgInfo(const QString &path, const PluginInfoView &view, PlgInfo *info = nullptr);

// Loads the plug-in at path: its notes into view.notes, its capability lines into
// view.capabilities, the preview picture sized to the ticket, and its company names appended to
// companies when it has some. An empty path or a file that is not a plug-in returns false and
// changes nothing. Shows no message: the picker reports the failure, the load at start-up stays
// silent.
bool SetPlgin(const QString &path, const PluginInfoView &view, SeirikenPicture &picture,
              QComboBox *companies);

// The date printed on the ticket: today as mm-dd-yyyy with DateEachPrint, ticketDate (the date
// kept at route setting) with DateAtKeitou, otherwise the fixed date.
QString TicketDateText(const SeirikenInfo &options, const QString &ticketDate);
// The time printed on the ticket, now, as hh:mm:ss (24-hour).
QString TicketTimeText();
// The route text read as a number, as far as it reads as one (leading blanks skipped, "" and
// "abc" are 0), rounded half to even and held within the 32-bit range.
qint32 RouteNumber(const QString &routeText);

// The preview step of the fare display for stop n (1-based entry of the route's table): clears the
// picture and, while UseSeiriPrev is checked, has the plug-in SeiriPlgFile draw the ticket of
// that stop with the date and time of now, the route number, the stop's ticket number, n and the
// chosen company (-1 when none).
void DrawSeirikenPrev(int n, const SeirikenInfo &options, SeirikenPicture &picture,
                      const QComboBox *companies, const QString &ticketDate, const route::RouteState &route);

} // namespace mdlSeiriken

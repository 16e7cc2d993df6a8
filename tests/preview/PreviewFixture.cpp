/*
 * Sets up the surroundings of a preview test and records what the preview asks of the plug-ins.
 * The recorder notes a call's arguments first and then hands it to the base class, so a test sees
 * the request along with its real effect. The fixture fixes the clock and resets the records
 * before it builds the dialog, and installs the hooks last, because they need the finished dialog,
 * picture and list.
 */
#include "PreviewFixture.h"

#include "companion/DialogHook.h"
#include "route/RouteData.h"
#include "settings/Records.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>

namespace previewtest {

QString samplePlugin(const char *name)
{
    return QDir(QStringLiteral(MIRATOS_BINARY_DIR "/demo/plugins")).filePath(QString::fromUtf8(name));
}

qint32 CallRecorder::GetPlgInfo(const QString &path, PlgInfo &info)
{
    infoCalls << path;
    return PluginCalls::GetPlgInfo(path, info);
}

void CallRecorder::SetPlgComment(const QString &path, QWidget *textBox)
{
    commentCalls << path;
    PluginCalls::SetPlgComment(path, textBox);
}

void CallRecorder::SetCorpAddList(const QString &path, QComboBox *list)
{
    listCalls << path;
    PluginCalls::SetCorpAddList(path, list);
}

void CallRecorder::DrawSeiriken(const QString &path, QPainter &painter, const QString &stopName,
                                const QString &dateText, const QString &timeText, qint32 routeNumber,
                                qint16 ticketNumber, qint16 stopIndex, qint16 companyIndex)
{
    draws << DrawCall{path, stopName, dateText, timeText, routeNumber, ticketNumber, stopIndex, companyIndex};
    PluginCalls::DrawSeiriken(path, painter, stopName, dateText, timeText, routeNumber, ticketNumber,
                              stopIndex, companyIndex);
}

PreviewTest::PreviewTest()
{
    clock.setNow(QDateTime(QDate(2026, 12, 19), QTime(8, 5, 9)));
    mdlIniIoEx::resetRecords();
    options = std::make_unique<frmOption>();
    panel = std::make_unique<QWidget>();
    // The panel is the Qt parent of the picture and the list and deletes both, so these plain
    // pointers must not be deleted separately.
    picture = new SeirikenPicture(panel.get());
    picture->setGeometry(361, 26, 220, 93);
    picture->Cls();
    companies = new QComboBox(panel.get());
    mdlSeiriken::InstallOptionHooks(*options, *picture, companies);
}

PreviewTest::~PreviewTest()
{
    // The hook outlives the fixture, so it is emptied here to keep it from reaching the next test.
    companion::setDialogHook({});
}

void PreviewTest::fillRoute(int count)
{
    for (int n = 1; n <= count; ++n) {
        DataIo::StoreField(routeState.table, static_cast<qint16>(n), 1, QStringLiteral("停留所%1").arg(n));
        DataIo::StoreField(routeState.table, static_cast<qint16>(n), 2, n + 10);
    }
    // The count is kept apart from the table: a smaller second fill lowers it but leaves the later
    // entries stored.
    routeState.StopCount = static_cast<qint16>(count);
}

} // namespace previewtest

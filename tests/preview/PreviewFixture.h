#pragma once

#include "preview/SeirikenPicture.h"
#include "preview/mdlSeiriken.h"
#include "companion/DialogHook.h"
#include "FilePick.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "optionsdialog/frmOption.h"
#include "FakeClock.h"
#include "MessageBoxRecorder.h"

#include <QComboBox>
#include <QList>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace previewtest {

// The sample plug-ins as the build copies them into the demo folder.
QString samplePlugin(const char *name);

// Answers the next file picker with path (empty: cancels), noting its title and filters.
using testsupport::pickFile;

// One call of the companion library's drawing, with its arguments.
struct DrawCall {
    QString path;
    QString stopName;
    QString dateText;
    QString timeText;
    qint32 routeNumber = 0;
    qint16 ticketNumber = 0;
    qint16 stopIndex = 0;
    qint16 companyIndex = 0;
};

// Records the plug-in calls and passes them on to the companion library.
class CallRecorder : public mdlSeiriken::PluginCalls {
public:
    CallRecorder() { mdlSeiriken::setPluginCalls(this); }
    ~CallRecorder() override { mdlSeiriken::setPluginCalls(nullptr); }
    CallRecorder(const CallRecorder &) = delete;
    CallRecorder &operator=(const CallRecorder &) = delete;

    qint32 GetPlgInfo(const QString &path, PlgInfo &info) override;
    void SetPlgComment(const QString &path, QWidget *textBox) override;
    void SetCorpAddList(const QString &path, QComboBox *list) override;
    void DrawSeiriken(const QString &path, QPainter &painter, const QString &stopName,
                      const QString &dateText, const QString &timeText, qint32 routeNumber,
                      qint16 ticketNumber, qint16 stopIndex, qint16 companyIndex) override;

    QStringList infoCalls, commentCalls, listCalls;
    QList<DrawCall> draws;
};

// The options dialog, the control panel's preview picture and company list, standing alone, with
// the dialog's plug-in hooks installed on them.
class PreviewTest : public ::testing::Test {
protected:
    PreviewTest();
    ~PreviewTest() override;

    // Route table entries 1..count with names "停留所<n>" and ticket numbers n + 10.
    void fillRoute(int count);
    void draw(int n)
    {
        mdlSeiriken::DrawSeirikenPrev(n, options->value().seirikenInfo, *picture, companies, ticketDate,
                                      routeState);
    }

    // The dialog's controls into its value, as its "OK" copies them.
    void takeOptions() { options->GetOptionInfo(options->value()); }

    platform::FakeClock clock;
    platform::MessageBoxRecorder messages;
    CallRecorder calls;
    std::unique_ptr<frmOption> options;
    std::unique_ptr<QWidget> panel; // stands in for the control panel
    SeirikenPicture *picture = nullptr;
    QComboBox *companies = nullptr;
    QString ticketDate;
    route::RouteState routeState;
};

} // namespace previewtest

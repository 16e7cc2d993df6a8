/*
 * Carries out the file work around an import and words its results. Each function adds its
 * messages to the CommandOutput's err and reports failure by its return value, while namesSummary
 * only returns text for the caller to insert.
 */
#include "hy3/ImportExtras.h"

#include "platform/Documents.h"
#include "platform/SafeWrite.h"
#include "route/RoutePair.h"

namespace hy3 {

namespace {
// A form file holds a few lines.
constexpr qint64 kFormFileCap = 64 * 1024;
} // namespace

// forms is assigned only when the whole file has been read without error; on failure it keeps what
// it held. The path is passed along so that the error text can name the file.
int readSentenceForms(const QString &path, gtfs::SentenceForms &forms, CommandOutput &output)
{
    const platform::DocumentBytes document = platform::readDocument(path, kFormFileCap);
    if (!document.ok()) {
        output.err += QStringLiteral("%1: 読めません（%2）\n")
                          .arg(path, platform::describeDocumentError(document.status.error));
        return 2;
    }
    try {
        forms = gtfs::readSentenceForms(document.bytes, path);
    } catch (const gtfs::FormFileError &e) {
        output.err += e.text() + QLatin1Char('\n');
        return 1;
    }
    return 0;
}

bool writeRoutePair(const QString &folder, const QString &stem, const QByteArray &route,
                    const QByteArray &tape, const QStringList &inputs, CommandOutput &output)
{
    const route::PairWriteResult written = route::writePair(folder, stem, route, tape, inputs);
    if (written.status.ok())
        return true;
    // failedPath tells which file of the pair could not be written.
    output.err += QStringLiteral("%1: 書けません（%2）\n")
                      .arg(written.failedPath, platform::describeWriteError(written.status));
    return false;
}

// speed is used only in the message, since run.text is already complete.
bool writeRun(const QString &path, const gtfs::RunPlan &run, double speed, const QStringList &inputs,
              CommandOutput &output)
{
    const platform::WriteStatus written = platform::writeDocument(path, run.text, inputs);
    if (!written.ok()) {
        output.err +=
            QStringLiteral("%1: 書けません（%2）\n").arg(path, platform::describeWriteError(written));
        return false;
    }
    // The count shown is one more than pressTimes holds: 5 entries are reported as 6.
    output.err += QStringLiteral("  走行: %1（A を %2 回、%3 倍の速さ、end %4）\n")
                      .arg(path)
                      .arg(run.pressTimes.size() + 1)
                      .arg(speed)
                      .arg(gtfs::runTime(run.end));
    for (const QString &note : run.notes)
        output.err += QStringLiteral("    %1\n").arg(note);
    return true;
}

QString namesSummary(const gtfs::ImportResult &r)
{
    // The hint about --keep-pole-names appears only when at least one name was shortened.
    QString s =
        QStringLiteral("  のりばを外した停留所名: %1%2\n")
            .arg(r.shortenedNames)
            .arg(r.shortenedNames > 0 ? QStringLiteral("（--keep-pole-names で外しません）") : QString());
    for (const QString &x : r.shortenedList)
        s += QStringLiteral("    %1\n").arg(x);
    if (r.shortenedNames > r.shortenedList.size())
        s += QStringLiteral("    ほか %1\n").arg(r.shortenedNames - r.shortenedList.size());
    // The greeting is the first announcement, and first() must not be called on an empty list.
    if (!r.announcements.isEmpty())
        s += QStringLiteral("  あいさつ: %1\n").arg(r.announcements.first().Text);
    return s;
}

} // namespace hy3

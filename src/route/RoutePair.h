#pragma once

// A route file and its announcement file written as a pair: after a kill at any moment a reader
// finds both old or both new.
//
// The writer writes both files to temporary files in their folder and flushes them; then it
// writes a journal "<N>.pair" (atomically, through the safe writer) naming each target, its new
// temporary file and the SHA-256 of its new bytes; then it renames the announcements, then the
// route, and removes the journal. A reader that finds a journal reads, for its file, the target
// when it holds the new bytes, else the temporary file when that does: a kill between the two
// renames leaves the new route under its temporary name, which the reader then reads beside the
// new announcements. Before the journal is complete nothing has moved and both are old.
//
// The next pair write of the same route finishes what a journal left (the renames), then removes
// the journal and every temporary file of the three names: pair writers of one folder take turns
// (a lock on the folder), so what is left then is a killed writer's own.

#include "platform/SafeWrite.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace route {

// The journal's name for route stem N ("57" → "57.pair").
QString pairJournalName(const QString &stem);

// The path a reader reads for path ("…/57.hy3" or "…/57tp.csv"): path itself, or while a pair write
// of that route is unfinished, the temporary file that holds the new bytes.
QString pairedReadPath(const QString &path);

struct PairWriteResult {
    platform::WriteStatus status;
    QString failedPath;           // the file that failed, when status is not ok
    int straysRemoved = 0;        // temporary files of an earlier, killed write removed
    bool finishedJournal = false; // an earlier write's journal was found and finished
};

// Writes folder/<stem>.hy3 and folder/<stem>tp.csv as a pair. inputs are files no output may be
// (a feed's tables). On a failure before the renames nothing changes; a failed rename leaves the
// journal, so readers still find both new and the next write finishes it.
PairWriteResult writePair(const QString &folder, const QString &stem, const QByteArray &route,
                          const QByteArray &announcements, const QStringList &inputs = {});

} // namespace route

/*
 * Test support for the board: builds route files and silent sound files, and drives a started
 * board the way an operator would, by clicking its buttons. SetUp() points the board's route
 * folder at a fresh temporary folder, so a test first writes its files there, then sets the route
 * on the keypad, then reads back the fare cells or the sound commands. The command log belongs to
 * the board and grows until cleared, so a test that wants the sounds of one action clears it just
 * before.
 */
#include "BoardFixture.h"

#include "platform/Cp932.h"
#include "platform/Files.h"
#include "route/RouteData.h"
#include "sound/mdlSndAPI.h"
#include "widgets/M_Degit.h"
#include "TestSupport.h"
#include "WaveWriter.h"
#include "PanelWidgets.h"

#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace boardtest {

// The file is little-endian: a 16-bit stop count, then for each stop a 16-bit name length in
// bytes, the CP932 name without terminator, the ticket and columns 1 to 150. "停留所1" takes 7 bytes,
// so its record has 2 + 7 + 2 + 300 = 311. A count that differs from the list's size changes only
// the header.
QString writeRoute(const QString &folder, const QString &number, const QList<TestStop> &stops, int count)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << static_cast<qint16>(count < 0 ? stops.size() : count);
    for (const TestStop &stop : stops) {
        const QByteArray name = platform::toCp932(stop.name);
        out << static_cast<quint16>(name.size());
        // Raw bytes, because streaming the QByteArray itself would put a 32-bit length in front.
        out.writeRawData(name.constData(), static_cast<int>(name.size()));
        out << stop.ticket;
        for (int k = 1; k <= 150; ++k)
            out << stop.columns[k];
    }
    const QString path = folder + QLatin1Char('/') + number + QStringLiteral(".hy3");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// Stop 3 has ticket 103 and column 2 = 32. Values repeat across stops: column 12 of stop 1 and
// column 2 of stop 2 are both 22.
QList<TestStop> numberedStops(int n)
{
    QList<TestStop> stops;
    for (int s = 1; s <= n; ++s) {
        TestStop stop;
        stop.name = QStringLiteral("停留所%1").arg(s);
        stop.ticket = static_cast<qint16>(100 + s);
        for (int k = 1; k <= 150; ++k)
            stop.columns[k] = static_cast<qint16>(10 * s + k);
        stops.append(stop);
    }
    return stops;
}

QString writeWav(const QString &folder, const QString &name, int frames)
{
    // 8 kHz mono 16-bit silence.
    const QString path = folder + QLatin1Char('/') + name;
    if (testsupport::writeWave(path, std::vector<float>(static_cast<size_t>(frames), 0.0f), 8000, 1,
                               testsupport::WaveFormat::Pcm16)
            .isEmpty())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

} // namespace boardtest

// The logs are cleared last, so a test sees nothing of what the start itself sent or reported.
void BoardTest::SetUp()
{
    board = std::make_unique<Board>();
    prepareBoard(*board);
    board->start();
    folder = testsupport::tempFolder();
    options().Text2[0]->setText(folder);
    takeOptions();
    clearSoundLog();
    messages.clear();
    clock.clearRecords();
}

// The hooks go first, so that no callback of a test runs while the board is being destroyed.
void BoardTest::TearDown()
{
    clock.onYield = nullptr;
    platform::setYieldHook({});
    board.reset();
}

// Characters other than K and S must be digits, as the digit's value is the button index.
void BoardTest::pressKeys(const QString &keys)
{
    for (QChar c : keys) {
        if (c == QLatin1Char('K'))
            ctl().CommandButton1[10]->click();
        else if (c == QLatin1Char('S'))
            ctl().CommandButton1[11]->click();
        else
            ctl().CommandButton1[c.digitValue()]->click();
    }
}

// Route 1, section 1 is typed as "K1S1". Only buttons are pressed here, so the route's files must
// already be in the folder.
void BoardTest::setRouteOnKeypad(const QString &route, const QString &section)
{
    pressKeys(QStringLiteral("K") + route + QStringLiteral("S") + section);
    ctl().Command1[1]->click();
}

// Cells count from 1 but the list from 0: cell i is at i - 1.
QStringList BoardTest::cellTexts()
{
    QStringList texts;
    for (int i = 1; i <= 23; ++i)
        texts.append(testsupport::widgets(panel()).Degit[i]->shownText());
    return texts;
}

QStringList BoardTest::soundLog() const
{
    return board->sound().commandLog();
}

QStringList BoardTest::playsOn(const QString &channel) const
{
    QStringList plays;
    const QString prefix = QStringLiteral("play ") + platform::programBaseName() + channel;
    for (const QString &command : soundLog())
        if (command.startsWith(prefix))
            plays.append(command);
    return plays;
}

QStringList BoardTest::opensOn(const QString &channel) const
{
    // The file opened for each play on the channel, in order.
    QStringList opens;
    const QString alias = QStringLiteral(" alias ") + platform::programBaseName() + channel;
    for (const QString &command : soundLog()) {
        if (command.startsWith(QStringLiteral("open \"")) && command.contains(alias)) {
            // The path starts at 6, after open and its quote; for "a.wav" the closing quote is at
            // 11, giving 5 characters.
            const qsizetype end = command.indexOf(QLatin1Char('"'), 6);
            opens.append(command.mid(6, end - 6));
        }
    }
    return opens;
}

void BoardTest::clearSoundLog()
{
    board->sound().clearCommandLog();
}

QList<QVariant> BoardTest::cellValues()
{
    QList<QVariant> values;
    for (int i = 1; i <= 23; ++i)
        values.append(testsupport::widgets(panel()).Degit[i]->Value());
    return values;
}

// The presses of a run that "hy3 gtfs import --run" makes for the sample's route 57, typed into the
// board in their order: route setting, the greeting, and at each departure the press that speaks
// the next stop and steps the board to it.

#include "BoardFixture.h"

#include "route/RouteData.h"
#include "speech/mdlM_Tape.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

class RunPresses : public BoardTest {
protected:
    void prepareBoard(Board &b) override
    {
        b.tape().setEngineFactory([this]() -> std::unique_ptr<SpeechEngine> {
            return std::make_unique<boardtest::RecordingEngine>(&said);
        });
    }

    QStringList said;
};

Qt::Key keyNamed(const QString &name)
{
    static const QMap<QString, Qt::Key> keys = {
        {"R", Qt::Key_R},         {"S", Qt::Key_S},         {"Enter", Qt::Key_Return}, {"A", Qt::Key_A},
        {"Right", Qt::Key_Right}, {"Space", Qt::Key_Space}, {"Left", Qt::Key_Left},    {"Z", Qt::Key_Z}};
    if (name.size() == 1 && name.at(0).isDigit())
        return static_cast<Qt::Key>(Qt::Key_0 + name.at(0).digitValue());
    return keys.value(name, Qt::Key_unknown);
}

TEST_F(RunPresses, SampleRouteStepsAndSpeaksEachNextStop)
{
    const QString run = folder + QStringLiteral("/57.run");
    QProcess hy3;
    hy3.start(QStringLiteral(MIRATOS_BINARY_DIR "/bin/hy3"),
              {"gtfs", "import", MIRATOS_SOURCE_DIR "/data/gtfs/kawasaki-sample", "--route", "21000-0",
               "--pattern", "1", "--number", "57", "-o", folder, "--run", run});
    ASSERT_TRUE(hy3.waitForFinished(30000));
    ASSERT_EQ(hy3.exitCode(), 0) << hy3.readAllStandardError().toStdString();
    options().Text2[1]->setText(folder);
    takeOptions();
    ctl().show();
    panel().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel()));
    QApplication::setActiveWindow(&ctl());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ctl()));

    QFile file(run);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<int> positions; // the board's stop after each "A"
    int presses = 0;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        QStringList fields = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.isEmpty() || fields.first().startsWith(QLatin1Char('#')))
            continue;
        fields.removeFirst(); // the time
        for (const QString &name : fields) {
            if (name == QLatin1String("end"))
                continue;
            ASSERT_NE(keyNamed(name), Qt::Key_unknown) << name.toStdString();
            QTest::keyClick(&ctl(), keyNamed(name));
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            ++presses;
            if (name == QLatin1String("A"))
                positions << routeState().CurrentIndex + 1; // the stop shown, 1-based
        }
    }
    EXPECT_EQ(presses, 6 + 21);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    // The greeting leaves the board at the first stop; each departure steps it once.
    QList<int> expected{1};
    for (int i = 2; i <= 21; ++i)
        expected << i;
    EXPECT_EQ(positions, expected);
    ASSERT_EQ(said.size(), 21);
    EXPECT_EQ(said.first(),
              QStringLiteral("ご乗車ありがとうございます。このバスは、川57系統、末吉橋矢向循環です。"));
    EXPECT_EQ(said[1], QStringLiteral("次は、南幸町二丁目です。"));
    EXPECT_EQ(said.last(), QStringLiteral("次は、終点、かわさきえきにしぐちです。"));
    EXPECT_EQ(routeState().table[static_cast<size_t>(routeState().CurrentIndex + 1)].StopName,
              QStringLiteral("川崎駅西口"));
}

} // namespace

/*
 * Checks how DataIo::StoreField places one value in a route table and how DataIo::ClearRouteTable
 * empties it. Each test gets a fresh fixture with its own table, calls StoreField with an entry
 * number, a field number and a value, and reads the record back through entry(). Entries and
 * columns count from 1, and a field f above 2 lands in Columns[f - 2]. A bad index or an unfit
 * value must end in a platform::Failure and leave the stored numbers alone.
 */
#include "TestSupport.h"
#include "platform/Failure.h"
#include "route/RouteData.h"

#include <gtest/gtest.h>

namespace {

class StoreFieldTest : public ::testing::Test {
protected:
    const route::StopRecord &entry(int e) const { return table[static_cast<size_t>(e)]; }
    route::RouteTable table;
};

// Field 152 is the last column, 152 - 2 = 150. The number 42 put in the name field is kept as the
// text "42".
TEST_F(StoreFieldTest, FieldsMapToNameTicketAndColumns)
{
    DataIo::StoreField(table, 1, 1, QStringLiteral("駅前"));
    DataIo::StoreField(table, 1, 2, 7);
    DataIo::StoreField(table, 1, 3, 180);
    DataIo::StoreField(table, 301, 152, -1);
    DataIo::StoreField(table, 301, 1, 42);
    EXPECT_EQ(entry(1).StopName, QStringLiteral("駅前"));
    EXPECT_EQ(entry(1).TicketNumber, 7);
    EXPECT_EQ(entry(1).Columns[1], 180);
    EXPECT_EQ(entry(301).Columns[150], -1);
    EXPECT_EQ(entry(301).StopName, QStringLiteral("42"));
}

TEST_F(StoreFieldTest, OutOfRangeIndexStoresNothing)
{
    // Each pair breaks one bound only: entries run from 1 to 301 and fields from 1 to 152. {301,
    // 153} would be one slot past the end of the last record.
    const std::pair<int, int> bad[] = {{0, 1}, {302, 1}, {-1, 2}, {-32768, 3},
                                       {1, 0}, {1, 153}, {1, -1}, {301, 153}};
    for (const auto &[e, f] : bad) {
        SCOPED_TRACE(testing::Message() << "entry " << e << " field " << f);
        try {
            DataIo::StoreField(table, static_cast<qint16>(e), static_cast<qint16>(f), 5);
            ADD_FAILURE() << "no failure";
        } catch (const platform::Failure &failure) {
            EXPECT_EQ(failure.code(), platform::IndexOutOfRange);
            EXPECT_EQ(failure.description(), platform::failureDescription(platform::IndexOutOfRange));
        }
    }
    // A 5 that went to some other slot would show up here as a ticket number or column that is not
    // 0.
    for (int e = 1; e <= route::kMaxStops; ++e) {
        EXPECT_EQ(entry(e).TicketNumber, 0);
        for (int k = 1; k <= route::kColumnCount; ++k)
            ASSERT_EQ(entry(e).Columns[static_cast<size_t>(k)], 0) << e << " " << k;
    }
}

TEST_F(StoreFieldTest, NumbersBecomeSixteenBitIntegers)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range counts after
    // rounding, so 32767.4 fits while 32767.5 becomes 32768 and overflows. True is stored as -1.
    struct Case {
        QVariant value;
        int expected; // or a failure code when failure is set
        bool failure = false;
    } cases[] = {
        {.value = QVariant(), .expected = 0},
        {.value = QVariant::fromValue<qint16>(-32768), .expected = -32768},
        {.value = 32767, .expected = 32767},
        {.value = 32768, .expected = platform::Overflow, .failure = true},
        {.value = -32769, .expected = platform::Overflow, .failure = true},
        {.value = QVariant::fromValue<qlonglong>(1LL << 40), .expected = platform::Overflow, .failure = true},
        {.value = 2.5, .expected = 2},
        {.value = 3.5, .expected = 4},
        {.value = -2.5, .expected = -2},
        {.value = 180.4, .expected = 180},
        {.value = 32767.4, .expected = 32767},
        {.value = 32767.5, .expected = platform::Overflow, .failure = true},
        {.value = true, .expected = -1},
        {.value = false, .expected = 0},
        {.value = QStringLiteral(" 210 "), .expected = 210},
        {.value = QStringLiteral("1.5"), .expected = 2},
        {.value = QStringLiteral("運賃"), .expected = 13, .failure = true},
        {.value = QString(), .expected = 13, .failure = true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // 99 is not among the expected values, so the catch branch can tell that a failed store
        // left Columns[2] unchanged.
        DataIo::StoreField(table, 3, 4, 99);
        try {
            DataIo::StoreField(table, 3, 4, c.value);
            EXPECT_FALSE(c.failure);
            EXPECT_EQ(entry(3).Columns[2], c.expected);
        } catch (const platform::Failure &failure) {
            EXPECT_TRUE(c.failure);
            EXPECT_EQ(failure.code(), c.expected);
            EXPECT_EQ(entry(3).Columns[2], 99);
        }
    }
}

TEST_F(StoreFieldTest, ClearEmptiesEveryEntry)
{
    for (int e : {1, 150, 301}) {
        DataIo::StoreField(table, static_cast<qint16>(e), 1, QStringLiteral("名"));
        DataIo::StoreField(table, static_cast<qint16>(e), 2, 3);
        DataIo::StoreField(table, static_cast<qint16>(e), 152, 4);
    }
    DataIo::ClearRouteTable(table);
    for (int e = 1; e <= route::kMaxStops; ++e) {
        const route::StopRecord &s = entry(e);
        EXPECT_TRUE(s.StopName.isEmpty());
        EXPECT_EQ(s.TicketNumber, 0);
        // Column numbers start at 1, so slot 0 is kept out of the count.
        EXPECT_EQ(std::count(s.Columns.begin() + 1, s.Columns.end(), 0), route::kColumnCount);
    }
}

} // namespace

#pragma once

// Builders of route-file bytes for the tests.

#include "TestSupport.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <utility>

namespace fixtures {

// One stop record: name bytes, ticket number, and (column, value) pairs; other columns 0.
inline QByteArray record(const QByteArray &name, int ticket,
                         std::initializer_list<std::pair<int, int>> columns = {})
{
    int values[151] = {};
    for (const auto &[k, v] : columns)
        values[k] = v;
    QByteArray out = testsupport::le16(static_cast<int>(name.size())) + name + testsupport::le16(ticket);
    for (int k = 1; k <= 150; ++k)
        out += testsupport::le16(values[k]);
    return out;
}

// A count followed by n records named "停1".."停n" (CP932) with ticket number e and column 1 = 100 + e.
inline QByteArray numberedStops(int count, int records)
{
    QByteArray out = testsupport::le16(count);
    for (int e = 1; e <= records; ++e)
        out += record(QByteArray("\x92\xe2") + QByteArray::number(e), e, {{1, 100 + e}});
    return out;
}

} // namespace fixtures

/*
 * Parses the entered texts into the route state, builds the route file's path and loads its table;
 * startRouteSetting has to come before readRouteInto, which reads with the section stored there.
 */
#include "fare/RouteSetting.h"

namespace fare {

qint64 numericValue(const QString &text)
{
    qint64 value = 0;
    for (QChar c : text.trimmed()) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
        // Stopping past eight digits rules out overflow: "1234567890" ends as 123456789.
        if (value > 99999999)
            break;
    }
    return value;
}

qint16 sectionNumberOf(const QString &sectionText)
{
    qint64 section = numericValue(sectionText);
    if (section == 0)
        section = 1;
    // Limiting before the cast matters, since 40000 would not fit in 16 bits.
    if (section >= route::kMaxStops)
        section = route::kMaxStops - 1;
    return static_cast<qint16>(section);
}

QString routeNumberOf(const QString &routeText)
{
    return QString::number(numericValue(routeText));
}

QString startRouteSetting(route::RouteState &state, const QString &routeText, const QString &sectionText)
{
    state.RouteText = routeText;
    state.SectionNumber = sectionNumberOf(sectionText);
    return routeNumberOf(state.RouteText);
}

QString routeFilePath(const QString &routeFolder, const QString &routeNumber)
{
    return routeFolder + routeNumber + QStringLiteral(".hy3");
}

route::ReadOutcome readRouteInto(route::RouteState &state, const QString &path)
{
    route::ReadOutcome outcome = route::readRouteFile(path, state.SectionNumber);
    state.adopt(outcome);
    return outcome;
}

} // namespace fare

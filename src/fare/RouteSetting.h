#pragma once

// The steps of route setting as functions of the route state; the control panel adds the sounds,
// the messages, the lamp test and its pause.

#include "route/RouteData.h"

#include <QString>

namespace fare {

// The numeric value of a digit text, as a route or section number is read: leading digits only,
// an empty text counts 0.
qint64 numericValue(const QString &text);

// The section number of a section text: 0 starts at the first stop, anything above 300 at 300.
qint16 sectionNumberOf(const QString &sectionText);

// The route number naming the route's files: the route text's value, without leading zeros.
QString routeNumberOf(const QString &routeText);

// The first step: keeps the route text as entered and the section it asks for, and returns the
// route number.
QString startRouteSetting(route::RouteState &state, const QString &routeText, const QString &sectionText);

// The route file of a route number in the route-file folder (ending with its separator).
QString routeFilePath(const QString &routeFolder, const QString &routeNumber);

// Reads the route's file for the state's section and takes the table it gives: a refusal or a
// failure before the table leaves the route as it was.
route::ReadOutcome readRouteInto(route::RouteState &state, const QString &path);

} // namespace fare

#pragma once

#include <QString>

#include <exception>
#include <string>

namespace platform {

// Failure codes shared by every subsystem.
enum FailureCode : int {
    Overflow = 6,
    OutOfMemory = 7,
    IndexOutOfRange = 9,
    OutOfStackSpace = 28,
    InternalFailure = 51,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    DeviceIoFailure = 57,
    DeviceUnavailable = 68,
    PathFileAccessFailure = 75,
    PathNotFound = 76,
    NotAPicture = 481,
};

// The Japanese description of a code; unknown codes get a generic text with the number.
QString failureDescription(int code);

// The one exception type of the system. An operation that can fail catches it,
// shows its one message and abandons the rest of its work.
class Failure : public std::exception {
public:
    explicit Failure(int code);
    Failure(int code, QString description);

    int code() const noexcept { return m_code; }
    const QString &description() const noexcept { return m_description; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_code;
    QString m_description;
    std::string m_what;
};

} // namespace platform

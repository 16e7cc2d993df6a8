#pragma once

#include <QString>

#include <mutex>
#include <optional>

// Libraries of the system opened at their first use (dlopen) instead of linked: the sound, speech
// and barcode stacks, so that a program starts without loading what it may never need. Each stack
// lists the functions it calls in a table of pointers typed after the library's own header:
//
//   #define MIRATOS_ZINT_FUNCTIONS(X) X(ZBarcode_Create) X(ZBarcode_Delete)
//   struct ZintApi { MIRATOS_ZINT_FUNCTIONS(MIRATOS_LIBRARY_FUNCTION) };
//   const ZintApi *zint()
//   {
//       return platform::loadLibraryOnce<ZintApi>("libzint.so.2.12", [](auto &library, ZintApi &api) {
//           MIRATOS_ZINT_FUNCTIONS(MIRATOS_RESOLVE_FUNCTION)
//       });
//   }
//
// The library's name is the soname the linker would have recorded (the build finds it, see
// cmake/Dependencies.cmake), so the same file is opened as a linked program would load.

// A member of a function table: a pointer of the function's own type, named as the function.
#define MIRATOS_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
// Inside loadLibraryOnce's fill: looks the function up by its name.
#define MIRATOS_RESOLVE_FUNCTION(name) library.resolve(#name, api.name);

namespace platform {

class SharedLibrary {
public:
    // Opens the library (RTLD_NOW | RTLD_LOCAL); a failure is kept in failure().
    explicit SharedLibrary(const char *soname);
    // Stays open: the functions taken from it are used to the end of the process.
    ~SharedLibrary() = default;
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    // Looks up a function; a missing one is a failure of the whole library.
    template <class Function> void resolve(const char *name, Function &slot)
    {
        slot = reinterpret_cast<Function>(symbol(name));
    }

    bool ok() const { return m_failure.isEmpty(); }
    // What went wrong, as the system said it ("libzint.so.2.12: cannot open shared object file:
    // No such file or directory"); empty when every look-up succeeded.
    const QString &failure() const { return m_failure; }
    const QString &name() const { return m_name; }

private:
    void *symbol(const char *name);

    QString m_name;
    void *m_handle = nullptr;
    QString m_failure;
};

// The message for a library that cannot be loaded, also written to standard error once by
// loadLibraryOnce: "<soname> を読み込めません（<failure>）".
QString libraryFailureMessage(const SharedLibrary &library);

// A test seam: the soname to open instead of soname at the first use (a missing name makes the
// stack's failure); empty names are removed. Set before the stack's first use.
void setLibraryNameForTesting(const QString &soname, const QString &instead);
QString libraryNameFor(const QString &soname);

// Writes libraryFailureMessage to standard error.
void reportLibraryFailure(const SharedLibrary &library);

template <class Api> struct LoadedLibrary {
    static inline std::once_flag once;
    static inline std::optional<Api> api;
};

// The table Api of library soname, filled by fill(library, api) at the first call of the process,
// or null (then and ever after) when the library or one of its functions cannot be had, the
// failure written to standard error once. Safe to call from any thread.
template <class Api, class Fill> const Api *loadLibraryOnce(const char *soname, Fill fill)
{
    std::call_once(LoadedLibrary<Api>::once, [&] {
        SharedLibrary library(libraryNameFor(QString::fromLatin1(soname)).toLocal8Bit().constData());
        Api table;
        if (library.ok())
            fill(library, table);
        if (library.ok())
            LoadedLibrary<Api>::api = table;
        else
            reportLibraryFailure(library);
    });
    const std::optional<Api> &api = LoadedLibrary<Api>::api;
    return api ? &*api : nullptr;
}

} // namespace platform

// Feeds arbitrary bytes to the settings file decoder. Whatever it decodes must encode, and the
// encoding must be stable: decoding it and encoding again gives the same bytes and records.

#include "FuzzSupport.h"

#include "platform/Failure.h"
#include "settingsfile/Records.h"
#include "settingsfile/mdlIniIoEx.h"

#include <cstdint>

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzsupport::bytesOf(data, size);
    mdlIniIoEx::SettingsRecords records;
    try {
        mdlIniIoEx::decodeRecords(bytes, records);
    } catch (const platform::Failure &failure) {
        // Data that ends before the layout does is the one way decoding fails.
        require(failure.code() == platform::DeviceIoFailure);
        return 0;
    }
    require(size >= static_cast<size_t>(mdlIniIoEx::kEmptyFileSize));

    // A save always writes the full count of cells; the count the file said is kept as read.
    mdlIniIoEx::SettingsRecords saved = records;
    saved.cellCount = kDegitCellCount;
    // Texts came with a 16-bit count, and code page 932 text never grows on the way back.
    const QByteArray encoded = mdlIniIoEx::encodeRecords(saved);
    require(encoded.size() <= bytes.size());

    mdlIniIoEx::SettingsRecords again;
    mdlIniIoEx::decodeRecords(encoded, again);
    require(mdlIniIoEx::encodeRecords(again) == encoded);
    // Blocks of numbers alone come back exactly; only texts that were not valid code page 932
    // may change.
    require(again.degitInfo == saved.degitInfo && again.chimeiInfo == saved.chimeiInfo);
    require(again.ctrlDataInfo == saved.ctrlDataInfo && again.formInfo == saved.formInfo);
    require(again.custColors == saved.custColors && again.cellCount == saved.cellCount);
    require(again.degitCellInfo == saved.degitCellInfo);
    return 0;
}

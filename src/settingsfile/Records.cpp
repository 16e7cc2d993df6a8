/*
 * Gives bounds-checked access to the fare cell entries and maps a sound slot number to its text in
 * the sound block.
 */
#include "settingsfile/Records.h"

#include "settingsfile/OptionIndex.h"

#include "platform/Failure.h"

DegitCellInfo &DegitCellArray::operator[](int n)
{
    if (n < 1 || n > kDegitCellCount)
        throw platform::Failure(platform::IndexOutOfRange);
    // Cell 1 sits at offset 0 and cell 23 at offset 22.
    return m_entries[static_cast<size_t>(n - 1)];
}

const DegitCellInfo &DegitCellArray::operator[](int n) const
{
    if (n < 1 || n > kDegitCellCount)
        throw platform::Failure(platform::IndexOutOfRange);
    return m_entries[static_cast<size_t>(n - 1)];
}

QString soundSlot(const SoundInfo &s, int k)
{
    switch (k) {
    case optionindex::SoundKeitou: return s.SndKeitou;
    case optionindex::SoundReset: return s.SndReset;
    // From here the numbering skips 2 and puts the announcement sounds (3 to 6) before the step
    // sounds (7 to 10), the reverse of the block's field order.
    case optionindex::TapeSndAlways: return s.TapeSnd;
    case optionindex::TapeSndFlag1: return s.TapeSnd1;
    case optionindex::TapeSndFlag2: return s.TapeSnd2;
    case optionindex::TapeSndFlag3: return s.TapeSnd3;
    case optionindex::StepSndAlways: return s.StepSnd;
    case optionindex::StepSndColumn1: return s.StepSnd1;
    case optionindex::StepSndColumn2: return s.StepSnd2;
    case optionindex::StepSndColumn3: return s.StepSnd3;
    default: return {};
    }
}

#include "settingsfile/Records.h"

#include "platform/Failure.h"

DegitCellInfo &DegitCellArray::operator[](int n)
{
    if (n < 1 || n > kDegitCellCount)
        throw platform::Failure(platform::IndexOutOfRange);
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
    case 0: return s.SndKeitou;
    case 1: return s.SndReset;
    case 3: return s.TapeSnd;
    case 4: return s.TapeSnd1;
    case 5: return s.TapeSnd2;
    case 6: return s.TapeSnd3;
    case 7: return s.StepSnd;
    case 8: return s.StepSnd1;
    case 9: return s.StepSnd2;
    case 10: return s.StepSnd3;
    default: return {};
    }
}

/*
 * Gives range-checked access to the fare-cell entries by their 1-based number, and finds a sound
 * slot's text by walking the field table, so a slot that no field carries yields an empty string.
 */
#include "settingsfile/Records.h"

#include "settingsfile/Fields.h"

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
    // The field table says which text is in which slot.
    struct Find : settingsfields::PassOver {
        using PassOver::text;
        void text(const settingsfields::Field &f, const QString &v)
        {
            if (f.soundSlot == slot)
                found = v;
        }
        int slot = -1;
        QString found;
    } find;
    // Any negative k searches for -2, so k = -1 cannot match a field whose soundSlot is -1.
    find.slot = k < 0 ? -2 : k;
    settingsfields::visit(find, s);
    return find.found;
}

/*
 * Copies loaded option blocks into the live options while holding each value to the rules of its
 * control. The fields of the target and of a copied source are listed by the same table walk, so
 * entries with equal index are the same field, and each is checked or normalised by kind before it
 * is written. A refused value throws partway without rollback. The dialog's blocks go through this
 * in file order, with the caller's steps run between and after them.
 */
#include "settingsfile/TakeOptions.h"

#include "settingsfile/Fields.h"

#include "platform/Failure.h"

#include <variant>
#include <vector>

namespace settingsfields {

namespace {

// The fields of one block in file order, each with where it is.
class Collect {
public:
    // The pointers refer into the visited block, so an entry is usable only while that block
    // lives. kind fixes which pointer is held: Check, Choice and List a qint16, Colour a qint32,
    // Text a QString; std::get with another type throws.
    struct Entry {
        Field field;
        std::variant<qint16 *, qint32 *, QString *> at;
        enum Kind { Check, Choice, List, Colour, Text } kind;
    };

    void check(const Field &f, qint16 &v) { m_entries.push_back({f, &v, Entry::Check}); }
    void choice(const Field &f, qint16 &v) { m_entries.push_back({f, &v, Entry::Choice}); }
    void list(const Field &f, qint16 &v) { m_entries.push_back({f, &v, Entry::List}); }
    void colour(const Field &f, qint32 &v) { m_entries.push_back({f, &v, Entry::Colour}); }
    void text(const Field &f, QString &v) { m_entries.push_back({f, &v, Entry::Text}); }

    std::vector<Entry> &entries() { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

template <class Block> void takeBlock(Block &into, const Block &from)
{
    // Work from a copy: into and from may be the same block.
    Block source = from;
    Collect target;
    visit(target, into);
    Collect read;
    visit(read, source);
    std::vector<Collect::Entry> &fields = target.entries();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Collect::Entry &field = fields[i];
        const Collect::Entry &value = read.entries()[i];
        switch (field.kind) {
        case Collect::Entry::Check: {
            const qint16 v = *std::get<qint16 *>(value.at);
            if (v < 0 || v > 2)
                throw platform::Failure(platform::IndexOutOfRange);
            *std::get<qint16 *>(field.at) = v;
            break;
        }
        case Collect::Entry::List: {
            const qint16 v = *std::get<qint16 *>(value.at);
            // With a count of 5, positions -1 to 4 pass and 5 is refused.
            if (v < -1 || v >= field.field.count)
                throw platform::Failure(platform::IndexOutOfRange);
            *std::get<qint16 *>(field.at) = v;
            break;
        }
        case Collect::Entry::Choice: {
            if (*std::get<qint16 *>(value.at) == 0) {
                *std::get<qint16 *>(field.at) = 0;
                break;
            }
            // The loop clears this field too, so -1 must be written after it. If two buttons of a
            // group are selected in the source, the later one in file order wins: the first gets
            // -1, then the second clears it and takes -1 itself.
            for (Collect::Entry &other : fields)
                if (other.kind == Collect::Entry::Choice && other.field.group == field.field.group)
                    *std::get<qint16 *>(other.at) = 0;
            *std::get<qint16 *>(field.at) = -1;
            break;
        }
        case Collect::Entry::Colour:
            *std::get<qint32 *>(field.at) = *std::get<qint32 *>(value.at) & 0x00FFFFFF;
            break;
        case Collect::Entry::Text: {
            // A length of 0 or less means no limit; otherwise the cut counts UTF-16 units, not
            // code page 932 bytes.
            const QString &v = *std::get<QString *>(value.at);
            *std::get<QString *>(field.at) = field.field.length > 0 ? v.left(field.field.length) : v;
            break;
        }
        }
    }
}

} // namespace

void take(FolderInfo &into, const FolderInfo &from)
{
    takeBlock(into, from);
}

void take(PanelInfo &into, const PanelInfo &from)
{
    takeBlock(into, from);
}

void take(DegitInfo &into, const DegitInfo &from)
{
    takeBlock(into, from);
}

void take(ChimeiInfo &into, const ChimeiInfo &from)
{
    takeBlock(into, from);
}

void take(SoundInfo &into, const SoundInfo &from)
{
    takeBlock(into, from);
}

void take(SeirikenInfo &into, const SeirikenInfo &from)
{
    takeBlock(into, from);
}

// Blocks 7 to 11 of read are not copied here. A refusal in the sound block, for example, leaves
// blocks 1 to 4 taken and the backlight step already run, but the plug-in step is never reached.
void takeDialogBlocks(Options &options, const Options &read, const LoadSteps &steps)
{
    // 1. Folders, labels and panel pictures.
    take(options.folderInfo, read.folderInfo);
    take(options.panelInfo, read.panelInfo);

    // 2. The restored pictures take effect at once.
    if (steps.reapplyBacklight)
        steps.reapplyBacklight();

    // 3. Digit colours and information digits, the stop-name display, sounds, ticket preview.
    take(options.degitInfo, read.degitInfo);
    take(options.chimeiInfo, read.chimeiInfo);
    take(options.soundInfo, read.soundInfo);
    take(options.seirikenInfo, read.seirikenInfo);

    // 4. The plug-in, last.
    const QString &plugin = options.seirikenInfo.SeiriPlgFile;
    // The path comes from options, so it is the text as taken, after any cut.
    if (!plugin.isEmpty() && steps.reloadPlugin)
        steps.reloadPlugin(plugin);
}

} // namespace settingsfields

/*
 * Speech requests run through a single-slot queue to one worker thread: speakWith() fills the
 * slot, run() empties it, makes the kana and the samples, and posts the playing back to this
 * object's thread. The generation counter decides what is still wanted: a new sentence, Stop() and
 * the destructor raise it, and work carrying an older number is dropped at the next check. m_mutex
 * guards the slot and the quit flag. Each request counted by handOut() must be given back once,
 * whether it plays, is dropped or dies with the engine.
 */
#include "speech/JapaneseSpeech.h"

#include "speech/VoiceDialog.h"

#include "platform/Time.h"

#include <QMetaObject>

std::unique_ptr<JapaneseSpeech> JapaneseSpeech::create(SpeechOutput output, const Paths &paths)
{
    std::unique_ptr<JapaneseSpeech> engine(new JapaneseSpeech(std::move(output), paths));
    if (!engine->m_reader.open(paths.dictionaryFolder) || !engine->m_synth.open(paths.espeakDataFolder))
        return nullptr;
    engine->m_frontEnd.setCheck(
        [synth = &engine->m_synth](const QString &kana) { return synth->readsAsJapanese(kana); });
    engine->m_voiceState = engine->m_voice.load(paths.voiceSettingsFile);
    ReadingTable table;
    engine->m_tableState = table.load(paths.readingTableFile);
    engine->m_frontEnd.setTable(table);
    // The thread starts last, so the worker finds the check, the voice and the table already set.
    // On the early return above there is no thread yet, and the destructor's joinable() test
    // covers that.
    engine->m_worker = std::thread([e = engine.get()] { e->run(); });
    return engine;
}

JapaneseSpeech::JapaneseSpeech(SpeechOutput output, const Paths &paths)
    : m_output(std::move(output))
    , m_paths(paths)
{
}

JapaneseSpeech::~JapaneseSpeech()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        // Makes a synthesis in progress stale, so it ends at its next poll and join() need not
        // wait for the whole sentence.
        ++m_generation;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    // Requests whose results die with the engine.
    for (int left = m_handed.exchange(0); left > 0; --left)
        platform::endHandedWork();
}

void JapaneseSpeech::handOut()
{
    ++m_handed;
    platform::beginHandedWork();
}

void JapaneseSpeech::handedBack()
{
    --m_handed;
    platform::endHandedWork();
}

void JapaneseSpeech::Speak(const QString &sentence)
{
    speakWith(sentence, m_voice, std::nullopt);
}

void JapaneseSpeech::speakWith(const QString &sentence, const VoiceSettings &voice,
                               std::optional<ReadingTable> table)
{
    // Cut whatever is being spoken or prepared.
    const quint64 generation = ++m_generation;
    if (m_output.stop)
        m_output.stop();
    if (sentence.trimmed().isEmpty()) {
        // Blank text still cuts the current sentence above, but queues nothing and leaves the
        // status at -1.
        m_status = -1;
        return;
    }
    m_status = 0;
    {
        std::lock_guard lock(m_mutex);
        // A request the worker has not taken yet is replaced: it never comes back.
        if (!m_pending)
            handOut();
        // If A is being synthesised when B and then C arrive, C overwrites B in the slot: the
        // count stays at 2 and the worker hands back twice.
        m_pending = Request{generation, sentence, voice, std::move(table)};
    }
    m_wake.notify_one();
}

void JapaneseSpeech::Stop()
{
    // A request still in the slot is left there; the worker takes it, finds it stale and hands it
    // back without playing it.
    ++m_generation;
    if (m_output.stop)
        m_output.stop();
}

std::vector<float> JapaneseSpeech::synthesizeNow(const QString &sentence)
{
    return m_synth.synthesize(m_frontEnd.kana(sentence), m_voice);
}

void JapaneseSpeech::run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_quit || m_pending.has_value(); });
            if (m_quit)
                return;
            request = std::move(*m_pending);
            // A moved-from optional still holds a value. Without the reset the worker would take
            // the same request again, and speakWith() would not count the next one.
            m_pending.reset();
        }
        const auto stale = [&] { return m_generation.load() != request.generation; };
        const QString kana =
            request.table ? m_frontEnd.kana(request.text, *request.table) : m_frontEnd.kana(request.text);
        std::vector<float> samples = m_synth.synthesize(kana, request.voice, stale);
        // Empty samples also cover a cancelled synthesis; nothing is posted then, so the request
        // is handed back here.
        if (stale() || samples.empty()) {
            handedBack();
            continue;
        }
        const int rate = m_synth.sampleRate();
        // Qt discards queued calls when their receiver is destroyed, so this one cannot run on a
        // dead engine; the destructor settles the count for it.
        QMetaObject::invokeMethod(
            this,
            [this, generation = request.generation, samples = std::move(samples), rate]() mutable {
                handedBack();
                // A newer sentence or a stop may have come while the audio was made.
                if (m_generation.load() != generation)
                    return;
                if (m_output.play)
                    m_output.play(std::move(samples), rate);
                emit started(generation);
            },
            Qt::QueuedConnection);
    }
}

void JapaneseSpeech::ShowVoiceDialog(QWidget *parent, const QString &title)
{
    VoiceDialog dialog(parent, title, m_voice, m_voiceState, m_frontEnd.table(), m_tableState);
    // The test speaks the dialog's sentence with the voice and the readings as they stand in it.
    connect(&dialog, &VoiceDialog::testRequested, this, [this, &dialog](const VoiceSettings &trial) {
        // The trial voice and table travel inside the request, so cancelling the dialog leaves the
        // engine's own settings as they were.
        speakWith(dialog.sampleText(), trial, dialog.readingTable());
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    applyReadingTable(dialog);

    // The new voice applies even if saving fails; only the recorded file state then stays as it
    // was.
    m_voice = dialog.settings();
    const platform::WriteStatus saved = m_voice.saveFile(m_paths.voiceSettingsFile);
    if (saved.ok())
        m_voiceState = VoiceSettings::LoadResult::Loaded;
    else
        dialog.reportSaveFailure(m_paths.voiceSettingsFile, saved);
}

void JapaneseSpeech::applyReadingTable(VoiceDialog &dialog)
{
    // The table file is rewritten only when the user changed the table, so a file the dialog
    // could not read stays as it is until then.
    if (!dialog.tableChanged())
        return;
    const ReadingTable table = dialog.readingTable();
    m_frontEnd.setTable(table);
    const platform::WriteStatus saved = table.saveFile(m_paths.readingTableFile);
    if (saved.ok())
        m_tableState = ReadingTable::LoadResult::Loaded;
    else
        dialog.reportTableSaveFailure(m_paths.readingTableFile, saved);
}

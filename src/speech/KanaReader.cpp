/*
 * Turns Japanese text into its pronunciation with a MeCab tagger. open() must succeed first;
 * tokens() then splits the text into words with their features, and reading() joins the
 * pronunciations. Without a tagger, tokens() gives an empty list and reading() returns the text
 * unchanged.
 */
#include "speech/KanaReader.h"

#include <QDir>
#include <QFileInfo>

#include "speech/SpeechCalls.h"

KanaReader::KanaReader() = default;

KanaReader::~KanaReader()
{
    if (m_tagger)
        mecab_destroy(m_tagger);
}

QString KanaReader::defaultDictionaryFolder()
{
    const QStringList candidates = {
        QStringLiteral("/var/lib/mecab/dic/ipadic-utf8"),
        QStringLiteral("/var/lib/mecab/dic/debian"),
        QStringLiteral("/usr/lib/x86_64-linux-gnu/mecab/dic/ipadic-utf8"),
        QStringLiteral("/usr/lib/mecab/dic/ipadic-utf8"),
        QStringLiteral("/usr/share/mecab/dic/ipadic"),
    };
    // The first folder holding sys.dic wins, with symbolic links resolved. If none does, the empty
    // result makes open() fail.
    for (const QString &dir : candidates) {
        if (QFileInfo::exists(dir + QStringLiteral("/sys.dic")))
            return QFileInfo(dir).canonicalFilePath();
    }
    return {};
}

bool KanaReader::open(const QString &dictionaryFolder)
{
    // The earlier tagger goes before any check, so a failed reopening leaves no reader rather than
    // the old dictionary.
    if (m_tagger)
        mecab_destroy(m_tagger);
    m_tagger = nullptr;
    if (dictionaryFolder.isEmpty() || !QFileInfo::exists(dictionaryFolder + QStringLiteral("/sys.dic")))
        return false;
    // Without MeCab (its message written once) there is no reader.
    if (!speechlib::loadMecab())
        return false;
    // An empty rc file keeps the system-wide mecabrc from choosing another dictionary.
    const QByteArray args = "-r /dev/null -d " + QFile::encodeName(dictionaryFolder);
    m_tagger = mecab_new2(args.constData());
    return m_tagger != nullptr;
}

QList<KanaReader::Token> KanaReader::tokens(const QString &text) const
{
    QList<Token> out;
    if (!m_tagger || text.isEmpty())
        return out;
    const QByteArray utf8 = text.toUtf8();
    // The nodes belong to the tagger and last only until its next parse, so the lock is held until
    // all are copied. Their surfaces point into utf8, which must outlive the loop too.
    std::lock_guard lock(m_mutex);
    for (const mecab_node_t *node =
             mecab_sparse_tonode2(m_tagger, utf8.constData(), static_cast<size_t>(utf8.size()));
         node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        Token token;
        // The surface is not null-terminated, hence the explicit length, which leaves out white
        // space before the word.
        token.surface = QString::fromUtf8(node->surface, static_cast<qsizetype>(node->length));
        // ipadic features: part of speech (4), conjugation (2), base form, reading, pronunciation.
        const QStringList features = QString::fromUtf8(node->feature).split(QLatin1Char(','));
        token.partOfSpeech = features.value(0);
        token.subclass = features.value(1);
        // Index 8 is the ninth field, after 4 + 2 + 1 + 1 others. Unknown words, short feature
        // lists and "*" leave the pronunciation empty, and reading() then falls back to the
        // surface.
        if (node->stat != MECAB_UNK_NODE && features.size() > 8 && features.at(8) != QLatin1String("*"))
            token.pronunciation = features.at(8);
        out.append(token);
    }
    return out;
}

QString KanaReader::reading(const QString &text) const
{
    if (!m_tagger || text.isEmpty())
        return text;
    QString out;
    for (const Token &token : tokens(text))
        out += token.pronunciation.isEmpty() ? token.surface : token.pronunciation;
    return out;
}

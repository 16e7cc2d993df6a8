#pragma once

#include <QString>

#include <QList>

#include <memory>
#include <mutex>

struct mecab_t;

// Turns Japanese text into its katakana pronunciation with MeCab (ipadic), so that a synthesiser
// that reads kana only can speak stop names written in kanji. "は" as a particle reads "ワ".
class KanaReader {
public:
    KanaReader();
    ~KanaReader();
    KanaReader(const KanaReader &) = delete;
    KanaReader &operator=(const KanaReader &) = delete;

    // Opens the dictionary folder; false when it is missing or unreadable.
    bool open(const QString &dictionaryFolder);
    bool isOpen() const { return m_tagger != nullptr; }

    // One word as the dictionary splits the text: its spelling, its part of speech and
    // subclass ("名詞", "接尾"), and its pronunciation, empty for a word the dictionary does not know.
    struct Token {
        QString surface;
        QString partOfSpeech;
        QString subclass;
        QString pronunciation;
    };
    QList<Token> tokens(const QString &text) const;

    // The pronunciation of text. Words the dictionary does not know keep their own spelling.
    QString reading(const QString &text) const;

    // The first installed ipadic UTF-8 dictionary folder, or an empty text.
    static QString defaultDictionaryFolder();

private:
    mecab_t *m_tagger = nullptr;
    // A tagger parses one text at a time.
    mutable std::mutex m_mutex;
};

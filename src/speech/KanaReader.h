#pragma once

#include <QString>

#include <memory>

namespace MeCab {
class Tagger;
}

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

    // The pronunciation of text. Words the dictionary does not know keep their own spelling.
    QString reading(const QString &text) const;

    // The first installed ipadic UTF-8 dictionary folder, or an empty text.
    static QString defaultDictionaryFolder();

private:
    MeCab::Tagger *m_tagger = nullptr;
};

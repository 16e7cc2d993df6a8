#pragma once

#include "speech/KanaReader.h"
#include "speech/ReadingTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

// Turns an announcement into the kana espeak-ng's Japanese voice reads. In order: the user's
// reading table; then, on the rest, bus-announcement words (前経由 マエケイユ, お降りの方
// オオリノカタ), numbers with their counters (一丁目 イッチョーメ, 30分 サンジュップン) and Latin
// letters spelled in katakana (JR ジェイアール); then the dictionary, with the readings it gets
// wrong in announcements mended (桜橋 サクラバシ, 車庫行き シャコユキ, 緑ヶ丘 ミドリガオカ).
// Whatever is still not kana is dropped, since espeak-ng would spell it out in English.
//
// kana() may run on a worker thread while the UI thread replaces the table.
class ReadingFrontEnd {
public:
    explicit ReadingFrontEnd(const KanaReader &reader);

    void setTable(const ReadingTable &table);
    // The voice's own judgement: true when it reads all of a kana text as Japanese. espeak-ng's
    // Japanese rules still switch to English on some kana sequences (カアー, ッヴァ); with a check
    // set, such a word is said without its long-vowel marks, or else mora by mora, and a mora it
    // cannot read is left out. Set it before kana() is used from other threads.
    using Check = std::function<bool(const QString &kana)>;
    void setCheck(Check check) { m_check = std::move(check); }
    ReadingTable table() const;

    // The rules for names that the dictionary reads wrong, each of which can be switched off to
    // measure what it does on a corpus of stop names (tools/reading_corpus).
    struct Rules {
        bool numeralsByTag = true; // kanji numerals read as numbers only where MeCab sees a numeral
        // Brackets kept full-width for the dictionary, and 前 before one or at the end マエ
        // (…前（旧道）, 二中前).
        bool maeBeforeBracket = true;
        bool shitaAtEnd = true; // a name ending in 下 after a noun: シタ (会社下)
        bool ueAtEnd = true;    // … 上: ウエ (侍上)
        bool doriAfterName = true; // 通 and 通り after a noun: ドオリ (県立大通り), after の トオリ
        bool schools = true; // 小, 中, 高 after a name before 前, 下, 入口: ショウ, チュウ, コウ (二小前)
        bool kamiShimoFirst = true; // 上 and 下 starting a name: カミ, シモ (上塚原, 上小路)
    };
    void setRules(const Rules &rules) { m_rules = rules; }
    const Rules &rules() const { return m_rules; }
    // Every rule off.
    static Rules noPlaceRules();
    // Turns the rule called name on or off; false when there is none.
    static bool setRuleByName(Rules &rules, const QString &name, bool on = true);

    QString kana(const QString &text) const;
    // The same with another table than the one set (the voice dialog's test).
    QString kana(const QString &text, const ReadingTable &table) const;

    // Keeps only what espeak-ng reads as Japanese: full-size kana, small kana and "ー" right
    // after a kana they belong to, "、", "。", "？", "！" and single spaces. Other pauses become
    // "、", other sentence ends "。", ヶ ケ, ヵ カ; everything else is left out.
    static QString speakable(const QString &text);
    // Each Latin letter's name in katakana: "JR" ジェイアール.
    static QString spellLatin(QStringView letters);
    // Kana as spelt, in katakana, with "ー" where the spelling writes a long vowel: ウ after the
    // o- and u-rows, イ after the e-row, a vowel after the same vowel (ちょうめ チョーメ, えいが
    // エーガ, おおいた オーイタ). espeak-ng says such spellings as two vowels.
    static QString spelt(QStringView kana);
    // A kana word cut into morae, each a kana with the small kana and "ー" that follow it
    // (キャー, ッ, ン).
    static QStringList morae(QStringView word);

private:
    QString readRest(const QString &text, QStringView following, bool afterWord) const;
    QString mended(const QString &kana) const;
    QList<KanaReader::Token> tokensBefore(const QString &text, QStringView following) const;
    QString readWithDictionary(const QString &text, QStringView following, bool afterWord) const;
    // The reading of the i-th word by the place-name rules, or an empty text.
    QString placeReading(const QList<KanaReader::Token> &tokens, qsizetype i) const;
    // A word the dictionary reads as the particle は or へ (ワ, エ), or ends with one (では).
    static bool isParticleCandidate(const KanaReader::Token &token);
    // True when the i-th word is a particle は or へ said ワ or エ, not a kana of a name;
    // afterWord: a word read by another rule comes right before the first.
    static bool isParticleReading(const QList<KanaReader::Token> &tokens, qsizetype i, bool afterWord);

    const KanaReader &m_reader;
    Check m_check;
    Rules m_rules;
    mutable std::mutex m_mutex;
    std::shared_ptr<const ReadingTable> m_table;
};

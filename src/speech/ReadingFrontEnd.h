#pragma once

#include "speech/KanaReader.h"
#include "speech/ReadingTable.h"

#include <QString>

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
    ReadingTable table() const;

    QString kana(const QString &text) const;

    // Keeps only what espeak-ng reads as Japanese: full-size kana, small kana and "ー" right
    // after a kana they belong to, "、", "。", "？", "！" and single spaces. Other pauses become
    // "、", other sentence ends "。", ヶ ケ, ヵ カ; everything else is left out.
    static QString speakable(const QString &text);
    // Each Latin letter's name in katakana: "JR" ジェイアール.
    static QString spellLatin(QStringView letters);

private:
    QString readRest(const QString &text, QStringView following) const;
    QList<KanaReader::Token> tokensBefore(const QString &text, QStringView following) const;
    QString readWithDictionary(const QString &text, QStringView following) const;

    const KanaReader &m_reader;
    mutable std::mutex m_mutex;
    std::shared_ptr<const ReadingTable> m_table;
};

#pragma once

#include <QString>

#include <optional>

// Readings of numbers and of the counters that follow them, with their sound changes
// (一丁目 イッチョーメ, 30分 サンジュップン, 3本 サンボン, 4時 ヨジ).
namespace numberreading {

// The katakana reading of a whole number, 0 to 9999兆9999億9999万9999 (ゼロ, ジューニ,
// サンビャク, ハッセン, イチマン).
QString numberKana(quint64 value);

// Digits read one by one (ゼロイチニ), for numbers written with a leading zero or too long.
QString digitsKana(const QString &digits);

// A number and what follows it in text, read together. The number starts at from: ASCII digits
// (with optional "," thousands groups and one decimal point) are always read; kanji numerals
// (一, 二十五, 三百) only when a counter follows, since 一 is also part of ordinary words.
struct Match {
    qsizetype length = 0; // characters consumed: the number and its counter
    QString kana;
};
std::optional<Match> readNumber(const QString &text, qsizetype from);

// True for a character that can start a number readNumber() takes.
bool startsNumber(QChar c);

} // namespace numberreading
